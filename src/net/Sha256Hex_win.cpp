/*
 * Windows build: hashes with the CryptoAPI and turns the 32 digest bytes into lower-case hex.
 * Every failing call gives an empty string. Hash is declared after Provider, so it is destroyed
 * before the context is released.
 */
#include <windows.h>
#include <wincrypt.h>

#include "net/Sha256Hex.h"
#include "base/Hex.h"

namespace vlm {
namespace {
struct Provider {
  HCRYPTPROV h = 0;
  ~Provider() {
    if (h) ::CryptReleaseContext(h, 0);
  }
};
struct Hash {
  HCRYPTHASH h = 0;
  ~Hash() {
    if (h) ::CryptDestroyHash(h);
  }
};
}  // namespace

std::string LowerSha256Hex(std::string_view text) {
  Provider prov;
  if (!::CryptAcquireContextW(&prov.h, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT)) return {};
  Hash hash;
  if (!::CryptCreateHash(prov.h, CALG_SHA_256, 0, 0, &hash.h)) return {};
  // Empty text skips the hashing call; the digest is then that of zero bytes.
  if (!text.empty() &&
      !::CryptHashData(hash.h, reinterpret_cast<const BYTE*>(text.data()), static_cast<DWORD>(text.size()), 0)) {
    return {};
  }
  BYTE digest[32];
  DWORD size = sizeof digest;
  if (!::CryptGetHashParam(hash.h, HP_HASHVAL, digest, &size, 0) || size != sizeof digest) return {};
  return LowerHex(digest, sizeof digest);
}

}  // namespace vlm
