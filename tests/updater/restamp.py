#!/usr/bin/env python3
"""Puts another RFC 3161 time stamp into a signed program's signature, for stamps
that osslsigncode will not make:
  restamp.py OSSLSIGNCODE SIGNED OUT --token-of OTHER
      the stamp of the signed program OTHER (made for another signature)
  restamp.py OSSLSIGNCODE SIGNED OUT --signer CERT KEY [DIGEST [--no-attributes]]
      SIGNED's own stamp, its TSTInfo signed again by CERT/KEY (openssl cms, which
      does not insist on the time-stamping usage) over DIGEST (sha256 unless
      given), with signed attributes or, with --no-attributes, without"""
import os
import struct
import subprocess
import sys
import tempfile

# The unsigned attribute that holds the stamp, as an encoded OID.
STAMP_OID = bytes.fromhex("060a2b060104018237030301")
TST_INFO = "1.2.840.113549.1.9.16.1.4"


def parse(data):
    """DER elements as [tag, children or bytes]; constructed ones are parsed too."""
    out, at = [], 0
    while at < len(data):
        tag, first = data[at], data[at + 1]
        at += 2
        if first & 0x80:
            count = first & 0x7F
            length = int.from_bytes(data[at:at + count], "big")
            at += count
        else:
            length = first
        value = data[at:at + length]
        at += length
        out.append([tag, parse(value) if tag & 0x20 else value])
    return out


def encode(elements):
    out = b""
    for tag, value in elements:
        body = encode(value) if isinstance(value, list) else value
        if len(body) < 0x80:
            header = bytes([tag, len(body)])
        else:
            size = body and len(body).to_bytes((len(body).bit_length() + 7) // 8, "big")
            header = bytes([tag, 0x80 | len(size)]) + size
        out += header + body
    return out


def find_stamp(elements):
    """The SET that holds the stamp attribute's value, or None."""
    for element in elements:
        tag, value = element
        if isinstance(value, list):
            if len(value) == 2 and encode([value[0]]) == STAMP_OID and value[1][0] == 0x31:
                return value[1]
            found = find_stamp(value)
            if found:
                return found
    return None


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def signature_of(osslsigncode, program, work, name):
    path = os.path.join(work, name)
    run(osslsigncode, "extract-signature", "-in", program, "-out", path)
    return parse(open(path, "rb").read())


def write_signature(signed, out, pkcs7):
    """A copy of the PE file SIGNED with its certificate table (which the file's
    Authenticode hash leaves out) holding pkcs7 instead."""
    data = bytearray(open(signed, "rb").read())
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    entry = optional + (96 if magic == 0x10B else 112) + 4 * 8  # the security directory
    offset, size = struct.unpack_from("<II", data, entry)
    if offset == 0 or offset + size != len(data):
        sys.exit("restamp: %s has no certificate table at its end" % signed)
    padded = pkcs7 + b"\0" * (-len(pkcs7) % 8)
    table = struct.pack("<IHH", 8 + len(padded), 0x0200, 0x0002) + padded
    struct.pack_into("<II", data, entry, offset, len(table))
    open(out, "wb").write(bytes(data[:offset]) + table)


def main():
    osslsigncode, signed, out, how = sys.argv[1:5]
    with tempfile.TemporaryDirectory() as work:
        signature = signature_of(osslsigncode, signed, work, "signature.p7")
        stamp = find_stamp(signature)
        if stamp is None:
            sys.exit("restamp: %s has no time stamp" % signed)
        if how == "--token-of":
            other = find_stamp(signature_of(osslsigncode, sys.argv[5], work, "other.p7"))
            if other is None or encode(other[1]) == encode(stamp[1]):
                sys.exit("restamp: no other time stamp in %s" % sys.argv[5])
            stamp[1] = other[1]
        elif how == "--signer":
            token, tst_info, resigned = (os.path.join(work, n) for n in ("token.der", "tst.der", "new.der"))
            open(token, "wb").write(encode(stamp[1]))
            run("openssl", "cms", "-verify", "-noverify", "-inform", "DER", "-in", token, "-out", tst_info)
            digest = sys.argv[7] if len(sys.argv) > 7 else "sha256"
            attributes = ["-noattr"] if "--no-attributes" in sys.argv[8:] else []
            run("openssl", "cms", "-sign", "-binary", "-nodetach", "-econtent_type", TST_INFO, "-md", digest,
                *attributes, "-in", tst_info, "-signer", sys.argv[5], "-inkey", sys.argv[6], "-outform", "DER",
                "-out", resigned)
            stamp[1] = parse(open(resigned, "rb").read())
        else:
            sys.exit("restamp: --token-of or --signer")
        write_signature(signed, out, encode(signature))


main()
