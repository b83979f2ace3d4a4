#!/usr/bin/python3
"""An HTTPS server on 127.0.0.1 that requires a client certificate signed by a given authority.

  mutual_tls_server.py PORT CERT KEY CLIENT_CA

Prints "listening" once it accepts connections, and for every request "subject: ..." with the
client certificate's subject as a comma-separated list of name=value pairs. Each request gets a
small page titled "Signed in". A handshake that fails (no certificate, or one it does not accept)
prints "refused: ..." with the reason.
"""
import http.server
import socketserver
import ssl
import sys
import time


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        peer = self.connection.getpeercert() or {}
        subject = ",".join(f"{name}={value}" for rdn in peer.get("subject", ()) for name, value in rdn)
        print(f"subject: {subject}", flush=True)
        body = b"<!doctype html><title>Signed in</title><h1>Signed in</h1>"
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, context):
        self.context = context
        super().__init__(address, Handler)

    def get_request(self):
        sock, address = self.socket.accept()
        return sock, address

    def process_request_thread(self, request, client_address):
        try:
            tls = self.context.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError) as error:
            print(f"refused: {error}", flush=True)
            request.close()
            return
        super().process_request_thread(tls, client_address)


def main(argv):
    port, cert, key, client_ca = int(argv[1]), argv[2], argv[3], argv[4]
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    context.load_verify_locations(client_ca)
    context.verify_mode = ssl.CERT_REQUIRED
    # The port is fixed by the product's build; another run may still hold it for a moment.
    deadline = time.monotonic() + 60
    while True:
        try:
            server = Server(("127.0.0.1", port), context)
            break
        except OSError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.2)
    print("listening", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main(sys.argv)
