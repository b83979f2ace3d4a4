#!/usr/bin/env bash
# Makes the certificates of a mutual-TLS test in DIR: a test authority, a server certificate for
# 127.0.0.1, the system's trusted authorities with the test one added (bundle.pem), and client
# certificates of the authority's: "Alice Token" (valid) and "Old Token" (expired) on a SoftHSM
# token "Corvel Test Token" (PIN 1234) under DIR/softhsm2.conf, "Bob File" in a PKCS#12 file with
# the password "p12-secret", "Carol File" in a PEM file with its key and no password, and "Eve
# Stranger", self-signed, which the server does not accept.
set -euo pipefail
dir=$1
cd "$dir"
quiet() { "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; "$@"; exit 1; }; }

quiet openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=Corvel Test Authority" -keyout ca.key -out ca.pem
# The server's certificate and the valid client ones, signed by the authority.
sign() {  # name subject [extra x509 arguments]
  local name=$1 subject=$2
  shift 2
  quiet openssl req -newkey rsa:2048 -nodes -subj "$subject" -keyout "$name.key" -out "$name.csr"
  quiet openssl x509 -req -in "$name.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -days 10 "$@" -out "$name.pem"
}
printf 'subjectAltName=IP:127.0.0.1\n' >server.ext
sign server "/CN=127.0.0.1" -extfile server.ext
sign alice "/CN=Alice Token"
sign bob "/CN=Bob File"
sign carol "/CN=Carol File"
cat /etc/ssl/certs/ca-certificates.crt ca.pem >bundle.pem

# An expired certificate: signed through openssl's CA tool, which takes explicit dates.
mkdir -p ca-db
: >ca-db/index.txt
echo 1000 >ca-db/serial
cat >ca.conf <<CONF
[ca]
default_ca = test
[test]
database = $dir/ca-db/index.txt
serial = $dir/ca-db/serial
new_certs_dir = $dir/ca-db
certificate = $dir/ca.pem
private_key = $dir/ca.key
default_md = sha256
policy = anything
[anything]
commonName = supplied
CONF
quiet openssl req -newkey rsa:2048 -nodes -subj "/CN=Old Token" -keyout old.key -out old.csr
quiet openssl ca -batch -config ca.conf -in old.csr -out old.pem -notext \
  -startdate 20200101000000Z -enddate 20200201000000Z

quiet openssl pkcs12 -export -in bob.pem -inkey bob.key -passout pass:p12-secret -out bob.p12
cat carol.pem carol.key >carol-with-key.pem
quiet openssl req -x509 -newkey rsa:2048 -nodes -days 10 -subj "/CN=Eve Stranger" -keyout eve.key -out eve.pem
cat eve.pem eve.key >eve-with-key.pem

# The token, found through p11-kit's registration of SoftHSM.
mkdir -p tokens
printf 'directories.tokendir = %s/tokens\nobjectstore.backend = file\nlog.level = ERROR\n' "$dir" >softhsm2.conf
export SOFTHSM2_CONF=$dir/softhsm2.conf
quiet softhsm2-util --init-token --free --label "Corvel Test Token" --pin 1234 --so-pin 5678
module=$(sed -n 's/^module: *//p' /usr/share/p11-kit/modules/softhsm2.module)
token="pkcs11:token=Corvel%20Test%20Token"
put() {  # name id
  GNUTLS_PIN=1234 quiet p11tool --provider "$module" --login --write --load-privkey "$1.key" --label "$1" --id "$2" "$token"
  GNUTLS_PIN=1234 quiet p11tool --provider "$module" --login --write --load-certificate "$1.pem" --label "$1" --id "$2" "$token"
}
put old 02
put alice 01
