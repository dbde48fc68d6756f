#!/usr/bin/env bash
# Throw-away signing material for a test build, each piece made once per build folder:
#   root.crt/.key         a private root authority (the test prefix trusts it)
#   signer.crt/.key       our code-signing certificate, issued by that root
#   renewed.crt/.key      the same subject from a new key (a renewed certificate)
#   other.crt/.key        another publisher, issued by the same root
#   lookalike.crt/.key    another publisher whose name reads like ours when unquoted
#   selfsigned.crt/.key   our subject again, signed by itself (chains nowhere)
#   catalogue.key         the catalogue's ECDSA P-256 key; catalogue.pub.der its public half
# and for time stamps, under a second root whose validity reaches back to 2019 (the
# test prefix trusts it too), so that a stamp can lie in a certificate's past:
#   dated-root.crt/.key   that root, 2019-2045
#   tsa.crt/.key          a time-stamping authority (time-stamping usage only)
#   tsa-nousage.crt/.key  a certificate of that root without the time-stamping usage
#   tsa-untrusted.crt/.key  a time-stamping authority signed by itself (chains nowhere)
#   expired.crt/.key      our subject, code signing, valid only during 2020
#   lapsed.crt/.key       the same from our signer's key (signer.key), as a
#                         certificate renewed on the same key leaves the old one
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

# Certificates with fixed dates in the past need "openssl ca" (start and end
# dates); its database lives in dated-ca/.
dated() {  # name subject startdate enddate extensions [selfsign]
  [ -f "$1.crt" ] && return 0
  [ -f "$1.key" ] || key "$1"
  mkdir -p dated-ca
  [ -f dated-ca/index.txt ] || : > dated-ca/index.txt
  [ -f dated-ca/serial ] || openssl rand -hex 8 > dated-ca/serial
  cat > dated-ca/ca.cnf <<'CNF'
[ca]
default_ca = dated
[dated]
database = dated-ca/index.txt
new_certs_dir = dated-ca
serial = dated-ca/serial
default_md = sha256
policy = any
unique_subject = no
email_in_dn = no
[any]
countryName = optional
organizationName = optional
commonName = optional
CNF
  printf '%s\n' "$5" | tr ';' '\n' > "$1.ext"
  openssl req -new -key "$1.key" -subj "$2" -out "$1.csr"
  local issuer=(-cert dated-root.crt -keyfile dated-root.key)
  [ "${6:-}" = selfsign ] && issuer=(-selfsign -keyfile "$1.key")
  openssl ca -batch -notext -config dated-ca/ca.cnf "${issuer[@]}" -startdate "$3" -enddate "$4" \
    -extfile "$1.ext" -in "$1.csr" -out "$1.crt" 2>/dev/null
  rm -f "$1.csr" "$1.ext"
}
leaf="basicConstraints=critical,CA:FALSE;keyUsage=critical,digitalSignature"
dated dated-root "/C=DE/O=Tarvel Dated Test Root/CN=Tarvel Dated Test Root" 20190101000000Z 20450101000000Z \
  "basicConstraints=critical,CA:TRUE;keyUsage=critical,keyCertSign,cRLSign;subjectKeyIdentifier=hash" selfsign
dated tsa "/C=DE/O=Tarvel Test Time Stamps/CN=Tarvel Test Time Stamps" 20190101000000Z 20450101000000Z \
  "$leaf;extendedKeyUsage=critical,timeStamping"
dated tsa-nousage "/C=DE/O=Tarvel Test Time Stamps/CN=Tarvel Test No Usage" 20190101000000Z 20450101000000Z \
  "$leaf;extendedKeyUsage=codeSigning"
dated tsa-untrusted "/C=DE/O=Tarvel Test Time Stamps/CN=Tarvel Test Untrusted" 20190101000000Z 20450101000000Z \
  "$leaf;extendedKeyUsage=critical,timeStamping" selfsign
dated expired "$subject" 20200101000000Z 20210101000000Z "$leaf;extendedKeyUsage=codeSigning"
[ -f lapsed.crt ] || cp signer.key lapsed.key
dated lapsed "$subject" 20200101000000Z 20210101000000Z "$leaf;extendedKeyUsage=codeSigning"
