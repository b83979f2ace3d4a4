#!/usr/bin/python3
"""A Kerberos realm and a sign-in site that accepts only its tickets, all on loopback.

  kerberos_site.py DIR KDC_PORT HTTP_PORT [HTTPS_PORT CERT KEY]

Makes an MIT KDC for the realm CORVEL.TEST in DIR (its own krb5.conf and kdc.conf, so nothing of
the machine's Kerberos set-up is read or changed), a principal "alice" and the service principal
HTTP/localhost with keytabs, gets alice's ticket with kinit into DIR/ccache, and serves
http://localhost:HTTP_PORT/ (and https on HTTPS_PORT with CERT and KEY) answering 401 Negotiate
until a request carries a SPNEGO token the service accepts.

Prints to standard output, one line each, flushed:
  ready KRB5_CONFIG=... KRB5CCNAME=...   once the KDC runs and the ticket is there
  no-token SCHEME PATH                   a request without a Negotiate token (answered 401)
  signed-in SCHEME alice@CORVEL.TEST     a token accepted (answered with the page)
  rejected SCHEME REASON                 a token the service refused
Runs until it is terminated; the KDC ends with it.
"""
import base64
import http.server
import os
import signal
import socket
import ssl
import subprocess
import sys
import threading

import gssapi

REALM = "CORVEL.TEST"
PAGE = b"""<!doctype html><html><head><title>Signed in</title></head>
<body><h1 id="who">Signed in with Kerberos</h1></body></html>"""
SIGN_IN_PAGE = b"""<!doctype html><html><head><title>Kerberos needed</title></head>
<body><h1>This page needs a Kerberos ticket</h1></body></html>"""


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


def run(env, *argv):
    done = subprocess.run(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        raise SystemExit("kerberos_site: %s failed: %s" % (" ".join(argv), done.stdout))


def make_realm(directory, kdc_port):
    krb5_conf = os.path.join(directory, "krb5.conf")
    kdc_conf = os.path.join(directory, "kdc.conf")
    # No DNS: the service name is taken as written (HTTP/localhost), never canonicalised.
    write(krb5_conf, f"""[libdefaults]
  default_realm = {REALM}
  dns_lookup_realm = false
  dns_lookup_kdc = false
  dns_canonicalize_hostname = false
  rdns = false
  udp_preference_limit = 1
[realms]
  {REALM} = {{
    kdc = 127.0.0.1:{kdc_port}
  }}
[domain_realm]
  localhost = {REALM}
""")
    write(kdc_conf, f"""[kdcdefaults]
  kdc_ports = {kdc_port}
  kdc_tcp_ports = {kdc_port}
[realms]
  {REALM} = {{
    database_name = {directory}/principal
    key_stash_file = {directory}/stash
    acl_file = {directory}/kadm5.acl
    kdc_listen = 127.0.0.1:{kdc_port}
    kdc_tcp_listen = 127.0.0.1:{kdc_port}
  }}
[logging]
  kdc = FILE:{directory}/kdc.log
""")
    write(os.path.join(directory, "kadm5.acl"), "")
    env = dict(os.environ, KRB5_CONFIG=krb5_conf, KRB5_KDC_PROFILE=kdc_conf,
               KRB5CCNAME="FILE:" + os.path.join(directory, "ccache"))
    run(env, "kdb5_util", "create", "-s", "-r", REALM, "-P", "test-master-key-only")
    user_keytab = os.path.join(directory, "alice.keytab")
    service_keytab = os.path.join(directory, "http.keytab")
    for query in ("addprinc -randkey alice", "addprinc -randkey HTTP/localhost",
                  "ktadd -k %s alice" % user_keytab, "ktadd -k %s HTTP/localhost" % service_keytab):
        run(env, "kadmin.local", "-r", REALM, "-q", query)
    return env, service_keytab, user_keytab


def start_kdc(env, directory, kdc_port):
    kdc = subprocess.Popen(["krb5kdc", "-n", "-r", REALM], env=env, stdout=subprocess.DEVNULL,
                           stderr=open(os.path.join(directory, "kdc.stderr"), "w"))
    # The KDC is up once its TCP port answers; bounded like every wait of the tests.
    for _ in range(600):
        if kdc.poll() is not None:
            raise SystemExit("kerberos_site: krb5kdc ended at start: " +
                             open(os.path.join(directory, "kdc.stderr")).read())
        try:
            socket.create_connection(("127.0.0.1", kdc_port), timeout=0.2).close()
            return kdc
        except OSError:
            threading.Event().wait(0.05)
    kdc.kill()
    raise SystemExit("kerberos_site: the KDC did not listen on port %d within 30 s" % kdc_port)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    credentials = None  # the service's acceptor credentials
    scheme = "http"

    def log_message(self, *args):
        pass

    def answer(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        authorization = self.headers.get("Authorization", "")
        if not authorization.lower().startswith("negotiate "):
            say("no-token %s %s" % (self.scheme, self.path))
            self.answer(401, SIGN_IN_PAGE, [("WWW-Authenticate", "Negotiate")])
            return
        try:
            context = gssapi.SecurityContext(creds=self.credentials, usage="accept")
            reply = context.step(base64.b64decode(authorization.split(None, 1)[1]))
        except Exception as error:  # a token the service cannot accept
            say("rejected %s %s" % (self.scheme, str(error).replace("\n", " ")))
            self.answer(401, SIGN_IN_PAGE, [("WWW-Authenticate", "Negotiate")])
            return
        headers = [("WWW-Authenticate", "Negotiate " + base64.b64encode(reply).decode())] if reply else []
        say("signed-in %s %s" % (self.scheme, context.initiator_name))
        self.answer(200, PAGE, headers)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, family, address, handler):
        self.address_family = family
        super().__init__(address, handler)


def serve(port, scheme, credentials, tls=None):
    handler = type("Handler_" + scheme, (Handler,), {"credentials": credentials, "scheme": scheme})
    servers = []
    # "localhost" may resolve to either loopback address first.
    for family, host in ((socket.AF_INET, "127.0.0.1"), (socket.AF_INET6, "::1")):
        try:
            server = Server(family, (host, port), handler)
        except OSError:
            if family == socket.AF_INET:
                raise
            continue
        if tls:
            server.socket = tls.wrap_socket(server.socket, server_side=True)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        servers.append(server)
    return servers


def main():
    directory, kdc_port, http_port = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    env, service_keytab, user_keytab = make_realm(directory, kdc_port)
    kdc = start_kdc(env, directory, kdc_port)
    signal.signal(signal.SIGTERM, lambda *_: (kdc.terminate(), os._exit(0)))
    try:
        run(env, "kinit", "-k", "-t", user_keytab, "alice@" + REALM)
        os.environ.update(KRB5_CONFIG=env["KRB5_CONFIG"], KRB5_KTNAME="FILE:" + service_keytab)
        service = gssapi.Name("HTTP@localhost", gssapi.NameType.hostbased_service)
        credentials = gssapi.Credentials(name=service, usage="accept")
        serve(http_port, "http", credentials)
        if len(sys.argv) > 6:
            tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            tls.load_cert_chain(sys.argv[5], sys.argv[6])
            serve(int(sys.argv[4]), "https", credentials, tls)
        say("ready KRB5_CONFIG=%s KRB5CCNAME=%s" % (env["KRB5_CONFIG"], env["KRB5CCNAME"]))
        threading.Event().wait()
    finally:
        kdc.terminate()


if __name__ == "__main__":
    main()
