"""The receiving side of what the launcher encodes: session ids on the game's command line and
the enciphered easy-play code posted to the login page. Written from the protocol, not from the
launcher's code, so that the tests catch a launcher that drifts from it."""
import hashlib
import re
import warnings

try:  # cryptography 45 and later keep Blowfish among the "decrepit" ciphers
    from cryptography.hazmat.decrepit.ciphers.algorithms import Blowfish
except ImportError:  # Debian 12's python3-cryptography
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        from cryptography.hazmat.primitives.ciphers.algorithms import Blowfish
from cryptography.hazmat.primitives.ciphers import Cipher, modes

CODE_IV = b"k9#Tq2!M"


def read_deploy_ini(path):
    """The deployment values as a flat dict (sections do not matter)."""
    values = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line[0] in ";#[":
                continue
            key, sep, value = line.partition("=")
            if sep:
                values[key.strip()] = value.strip()
    return values


def session_digest(minute, salt):
    return hashlib.md5((str(minute) + salt).encode("ascii")).digest()


def encode_session_id(sid, minute, tag, salt):
    """The encoder, for tests of the decoder and for stand-ins that need a valid argument."""
    d = session_digest(minute, salt)
    plain = (tag + sid).encode("ascii")
    return "".join(chr((c + d[i % 16] - 48) % 78 + 48) for i, c in enumerate(plain))


def decode_session_id(encoded, minute, tag, salt):
    """The 56-digit session id, or None when the text does not decode with this minute's digest."""
    if len(encoded) != 64 or any(not ("0" <= ch <= "}") for ch in encoded):
        return None
    d = session_digest(minute, salt)
    plain = "".join(chr((ord(ch) - 48 - d[i % 16]) % 78 + 48) for i, ch in enumerate(encoded))
    if not plain.startswith(tag):
        return None
    sid = plain[len(tag):]
    if not re.fullmatch(r"[0-9a-fA-F]{56}", sid):
        return None
    return sid


def code_key(pattern, device_id, easy_token):
    h1 = hashlib.sha256(device_id.encode("latin-1")).hexdigest()[:3]
    h2 = hashlib.sha256(easy_token.encode("latin-1")).hexdigest()[:3]
    first, rest = pattern.split("%s", 1)
    second, third = rest.split("%s", 1)
    return (first + h1 + second + h2 + third).encode("ascii")


def decipher_code(hex_text, pattern, device_id, easy_token):
    """The plain easy-play code, or None when the text does not decipher to a well-formed buffer
    (length, final 0x08 block, zero byte, 'a' padding, 16-bit checksum)."""
    if not re.fullmatch(r"(?:[0-9a-f]{16}){2,}", hex_text or ""):
        return None
    data = bytes.fromhex(hex_text)
    dec = Cipher(Blowfish(code_key(pattern, device_id, easy_token)), modes.CBC(CODE_IV)).decryptor()
    plain = dec.update(data) + dec.finalize()
    body, tail = plain[:-8], plain[-8:]
    if tail != b"\x08" * 8:
        return None
    if (sum(body[2:]) & 0xFFFF) != int.from_bytes(body[:2], "big"):
        return None
    zero = body.find(b"\x00", 2)
    if zero < 0 or body[zero + 1:].strip(b"a") != b"":
        return None
    if len(body) != max(8, (zero + 1 + 7) // 8 * 8):
        return None
    return body[2:zero].decode("latin-1")


def encipher_code(code, pattern, device_id, easy_token):
    """The encipherer, for tests of the decipherer."""
    body = bytearray(b"\x00\x00" + code.encode("latin-1") + b"\x00")
    while len(body) % 8:
        body += b"a"
    s = sum(body) & 0xFFFF
    body[0], body[1] = s >> 8, s & 0xFF
    enc = Cipher(Blowfish(code_key(pattern, device_id, easy_token)), modes.CBC(CODE_IV)).encryptor()
    return (enc.update(bytes(body) + b"\x08" * 8) + enc.finalize()).hex()
