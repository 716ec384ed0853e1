// cert trust: puts a test CA into the local machine's Root store, so that a Wine prefix (or a
// test PC) accepts the local game service's certificate. Windows build only.
#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <string>

#include "Command.h"

namespace vlmtool {
namespace {

// A test command: the production build cannot make Windows trust a certificate.
#ifndef VLM_PRODUCTION

// PEM "-----BEGIN CERTIFICATE-----" text or DER bytes into DER.
bool ToDer(const std::string& file, std::string& der) {
  if (file.find("-----BEGIN") == std::string::npos) {
    der = file;
    return true;
  }
  DWORD size = 0;
  if (!::CryptStringToBinaryA(file.c_str(), static_cast<DWORD>(file.size()), CRYPT_STRING_BASE64HEADER, nullptr,
                              &size, nullptr, nullptr)) {
    return false;
  }
  der.resize(size);
  return ::CryptStringToBinaryA(file.c_str(), static_cast<DWORD>(file.size()), CRYPT_STRING_BASE64HEADER,
                                reinterpret_cast<BYTE*>(der.data()), &size, nullptr, nullptr) != FALSE;
}

int CertCmd(const Args& args) {
  if (args.size() != 2 || args[0] != "trust") return Usage("cert");
  std::string file, der;
  if (!ReadFileBytes(args[1], file)) return Fail("cannot read " + args[1]);
  if (!ToDer(file, der)) return Fail("not a certificate: " + args[1]);
  HCERTSTORE store = ::CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0,
                                     CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
  if (!store) return Fail("cannot open the local machine's Root store");
  const BOOL ok = ::CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING,
                                                     reinterpret_cast<const BYTE*>(der.data()),
                                                     static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING,
                                                     nullptr);
  ::CertCloseStore(store, 0);
  if (!ok) return Fail("the certificate was not added");
  std::printf("trusted\n");
  return 0;
}

Registration certReg("cert", "cert trust CAFILE (PEM or DER; local machine Root store)", &CertCmd);
#endif

}  // namespace
}  // namespace vlmtool
