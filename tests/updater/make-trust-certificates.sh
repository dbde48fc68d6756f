#!/usr/bin/env bash
# Certificates the trust tests sign with, made fresh with each set of fixtures
# from the build's throw-away material:
#   rekeyed.crt/.key      our subject from a key of its own, issued by the trusted
#                         test root (a certificate someone else got in our name)
#   user-root.crt/.key    another root, which the tests add to the current user's
#                         Root store only
#   user-rooted.crt       our subject and our signer's key, issued by that root
#   signer.spki.der       our signer's public key as DER SubjectPublicKeyInfo
#   signer.cer            our signer's certificate as DER
# Usage: make-trust-certificates.sh <signing folder> <folder>
set -euo pipefail
signing=$(realpath "$1")
dir=$2
mkdir -p "$dir"
cd "$dir"
subject="/C=DE/O=Tarvel Test Publisher/CN=Tarvel Test Publisher"
cat > leaf.cnf <<'CNF'
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
CNF
issue() {  # name key ca-cert ca-key
  openssl req -new -key "$2" -subj "$subject" -out "$1.csr"
  openssl x509 -req -in "$1.csr" -CA "$3" -CAkey "$4" -set_serial "0x$(openssl rand -hex 8)" \
    -days 3650 -sha256 -extfile leaf.cnf -out "$1.crt" 2>/dev/null
  rm -f "$1.csr"
}
openssl genrsa -out rekeyed.key 2048 2>/dev/null
issue rekeyed rekeyed.key "$signing/root.crt" "$signing/root.key"
openssl genrsa -out user-root.key 2048 2>/dev/null
openssl req -new -x509 -key user-root.key -out user-root.crt -days 3650 -sha256 \
  -subj "/C=DE/O=Tarvel Test User Root/CN=Tarvel Test User Root" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
openssl x509 -in user-root.crt -outform DER -out user-root.cer
issue user-rooted "$signing/signer.key" user-root.crt user-root.key
openssl x509 -in "$signing/signer.crt" -pubkey -noout | openssl pkey -pubin -outform DER -out signer.spki.der
openssl x509 -in "$signing/signer.crt" -outform DER -out signer.cer
rm -f leaf.cnf

# Revocation: certificates of the trusted root whose distribution point is a
# file (crl/<name>.crl, a Wine path of this folder) holding the root's list,
#   revoked.crt      listed as revoked
#   listed.crt       a distribution point whose list does not name it
#   offline.crt      a distribution point that cannot be read
mkdir -p crl-ca
: > crl-ca/index.txt
cat > crl-ca/ca.cnf <<CNF
[ca]
default_ca = test
[test]
database = crl-ca/index.txt
default_md = sha256
default_crl_days = 3650
CNF
windows_dir="Z:$(pwd)"
url() { echo "file:///${windows_dir//\\//}/$1"; }
for name in revoked listed offline; do
  crl=root.crl
  [ "$name" = offline ] && crl=missing.crl
  cat > "$name.cnf" <<CNF
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
crlDistributionPoints = URI:$(url "$crl")
CNF
  openssl genrsa -out "$name.key" 2048 2>/dev/null
  openssl req -new -key "$name.key" -subj "$subject" -out "$name.csr"
  openssl x509 -req -in "$name.csr" -CA "$signing/root.crt" -CAkey "$signing/root.key" \
    -set_serial "0x$(openssl rand -hex 8)" -days 3650 -sha256 -extfile "$name.cnf" -out "$name.crt" 2>/dev/null
  rm -f "$name.csr" "$name.cnf"
done
openssl ca -config crl-ca/ca.cnf -cert "$signing/root.crt" -keyfile "$signing/root.key" \
  -revoke revoked.crt 2>/dev/null
openssl ca -config crl-ca/ca.cnf -cert "$signing/root.crt" -keyfile "$signing/root.key" \
  -gencrl -out root.crl.pem 2>/dev/null
openssl crl -in root.crl.pem -outform DER -out root.crl
rm -f root.crl.pem
