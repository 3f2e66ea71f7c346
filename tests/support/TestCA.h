#pragma once

// A throwaway certificate authority made with libcrypto when a test
// starts: an EC P-256 CA and a leaf for the given DNS names and 127.0.0.1,
// written as PEM files into a folder. Nothing is checked in, and since it
// is made afresh every time, nothing expires.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace vd::test {

class TestCA {
 public:
  TestCA(const std::filesystem::path& folder, const std::string& name, const std::vector<std::string>& dnsNames)
      : caFile_(folder / (name + "-ca.pem")), certFile_(folder / (name + "-leaf.pem")),
        keyFile_(folder / (name + "-leaf-key.pem")) {
    EVP_PKEY* caKey = EVP_EC_gen("P-256");
    EVP_PKEY* leafKey = EVP_EC_gen("P-256");
    if (!caKey || !leafKey) throw std::runtime_error("EC key generation failed");
    X509* ca = make(caKey, caKey, nullptr, "Vandrel test CA " + name, true, {});
    std::vector<std::string> sans;
    for (const auto& d : dnsNames) sans.push_back("DNS:" + d);
    sans.push_back("IP:127.0.0.1");
    X509* leaf = make(leafKey, caKey, ca, dnsNames.empty() ? "localhost" : dnsNames.front(), false, sans);
    writeCert(caFile_, ca);
    writeCert(certFile_, leaf);
    std::FILE* f = std::fopen(keyFile_.c_str(), "w");
    if (!f || !PEM_write_PrivateKey(f, leafKey, nullptr, nullptr, 0, nullptr, nullptr)) {
      throw std::runtime_error("could not write the key");
    }
    std::fclose(f);
    X509_free(ca);
    X509_free(leaf);
    EVP_PKEY_free(caKey);
    EVP_PKEY_free(leafKey);
  }

  const std::filesystem::path& caFile() const { return caFile_; }
  const std::filesystem::path& certFile() const { return certFile_; }
  const std::filesystem::path& keyFile() const { return keyFile_; }

 private:
  static void extension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer ? issuer : cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext) throw std::runtime_error("bad extension " + value);
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }

  static X509* make(EVP_PKEY* key, EVP_PKEY* signer, X509* issuer, const std::string& commonName, bool isCA,
                    const std::vector<std::string>& sans) {
    X509* cert = X509_new();
    X509_set_version(cert, 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    serial[0] &= 0x7f;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert));
    BN_free(bn);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 7L * 24 * 3600);
    X509_NAME* subject = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : subject);
    X509_set_pubkey(cert, key);
    if (isCA) {
      extension(cert, issuer, NID_basic_constraints, "critical,CA:TRUE");
      extension(cert, issuer, NID_key_usage, "critical,keyCertSign,cRLSign");
      extension(cert, issuer, NID_subject_key_identifier, "hash");
    } else {
      extension(cert, issuer, NID_basic_constraints, "critical,CA:FALSE");
      extension(cert, issuer, NID_key_usage, "critical,digitalSignature");
      extension(cert, issuer, NID_ext_key_usage, "serverAuth");
      extension(cert, issuer, NID_subject_key_identifier, "hash");
      extension(cert, issuer, NID_authority_key_identifier, "keyid:always");
      std::string list;
      for (const auto& s : sans) list += (list.empty() ? "" : ",") + s;
      extension(cert, issuer, NID_subject_alt_name, list);
    }
    if (!X509_sign(cert, signer, EVP_sha256())) throw std::runtime_error("signing failed");
    return cert;
  }

  static void writeCert(const std::filesystem::path& file, X509* cert) {
    std::FILE* f = std::fopen(file.c_str(), "w");
    if (!f || !PEM_write_X509(f, cert)) throw std::runtime_error("could not write " + file.string());
    std::fclose(f);
  }

  std::filesystem::path caFile_, certFile_, keyFile_;
};

}  // namespace vd::test
