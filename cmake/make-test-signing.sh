#!/usr/bin/env bash
# Throw-away signing material for a test build, each piece made once per build folder:
#   root.crt/.key         a private root authority (the test prefix trusts it)
#   signer.crt/.key       our code-signing certificate, issued by that root
#   renewed.crt/.key      the same subject from a new key (a renewed certificate)
#   other.crt/.key        another publisher, issued by the same root
#   lookalike.crt/.key    another publisher whose name reads like ours when unquoted
#   selfsigned.crt/.key   our subject again, signed by itself (chains nowhere)
#   catalogue.key         the catalogue's ECDSA P-256 key; catalogue.pub.der its public half
# Usage: make-test-signing.sh <folder>
set -euo pipefail
dir=$1
mkdir -p "$dir"
cd "$dir"

subject="/C=DE/O=Tarvel Test Publisher/CN=Tarvel Test Publisher"
days=7300

key() { openssl genrsa -out "$1.key" 2048 2>/dev/null; }

if [ ! -f root.crt ]; then
  key root
  openssl req -new -x509 -key root.key -out root.crt -days $days -sha256 \
    -subj "/C=DE/O=Tarvel Test Root/CN=Tarvel Test Root" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
fi

issue() {  # name subject
  [ -f "$1.crt" ] && return 0
  key "$1"
  cat > "$1.cnf" <<'CNF'
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
CNF
  openssl req -new -key "$1.key" -subj "$2" -out "$1.csr"
  openssl x509 -req -in "$1.csr" -CA root.crt -CAkey root.key -set_serial "0x$(openssl rand -hex 8)" \
    -days $days -sha256 -extfile "$1.cnf" -out "$1.crt" 2>/dev/null
  rm -f "$1.csr" "$1.cnf"
}
issue signer "$subject"
issue renewed "$subject"
issue other "/C=DE/O=Someone Else/CN=Someone Else"
issue lookalike "/C=DE/O=Tarvel Test Publisher, CN=Tarvel Test Publisher"

if [ ! -f selfsigned.crt ]; then
  key selfsigned
  openssl req -new -x509 -key selfsigned.key -out selfsigned.crt -days $days -sha256 -subj "$subject" \
    -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" 2>/dev/null
fi

if [ ! -f catalogue.key ]; then
  openssl ecparam -name prime256v1 -genkey -noout -out catalogue.key
  openssl ec -in catalogue.key -pubout -outform DER -out catalogue.pub.der 2>/dev/null
fi
