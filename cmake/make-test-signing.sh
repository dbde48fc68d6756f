#!/usr/bin/env bash
# Throw-away signing material for a test build, made once per build folder:
#   root.crt/.key         a private root authority (the test prefix trusts it)
#   signer.crt/.key       our code-signing certificate, issued by that root
#   renewed.crt/.key      the same subject from a new key (a renewed certificate)
#   other.crt/.key        another publisher, issued by the same root
#   selfsigned.crt/.key   our subject again, signed by itself (chains nowhere)
#   catalogue.key         the catalogue's ECDSA P-256 key; catalogue.pub.der its public half
# Usage: make-test-signing.sh <folder>
set -euo pipefail
dir=$1
mkdir -p "$dir"
cd "$dir"
[ -f done ] && exit 0

subject="/C=DE/O=Tarvel Test Publisher/CN=Tarvel Test Publisher"
days=7300

cat > ext.cnf <<'CNF'
[codesign]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
CNF

key() { openssl genrsa -out "$1.key" 2048 2>/dev/null; }

key root
openssl req -new -x509 -key root.key -out root.crt -days $days -sha256 \
  -subj "/C=DE/O=Tarvel Test Root/CN=Tarvel Test Root" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"

issue() {  # name subject
  key "$1"
  openssl req -new -key "$1.key" -subj "$2" -out "$1.csr"
  openssl x509 -req -in "$1.csr" -CA root.crt -CAkey root.key -set_serial "0x$(openssl rand -hex 8)" \
    -days $days -sha256 -extfile ext.cnf -extensions codesign -out "$1.crt" 2>/dev/null
  rm -f "$1.csr"
}
issue signer "$subject"
issue renewed "$subject"
issue other "/C=DE/O=Someone Else/CN=Someone Else"

key selfsigned
openssl req -new -x509 -key selfsigned.key -out selfsigned.crt -days $days -sha256 -subj "$subject" \
  -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" 2>/dev/null

openssl ecparam -name prime256v1 -genkey -noout -out catalogue.key
openssl ec -in catalogue.key -pubout -outform DER -out catalogue.pub.der 2>/dev/null
rm -f ext.cnf
touch done
