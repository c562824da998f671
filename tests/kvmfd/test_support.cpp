#include "tests/kvmfd/test_support.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <stdexcept>

#include "kvmfd/scenario.h"

namespace kvmfd::test {

std::string DataFile(const std::string& name) {
  return std::string(VIZOD_TEST_DATA) + "/kvmfd/" + name;
}

std::string DemoPrivateKeyPem() {
  return ReadFile(std::string(VIZOD_SAMPLES) + "/printer/demo-private.pem");
}

KeyPair GenerateKeyPair() {
  EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
  if (key == nullptr) throw std::runtime_error("keygen");
  auto toText = [](BIO* bio) {
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    std::string text(data, static_cast<std::size_t>(n));
    BIO_free(bio);
    return text;
  };
  BIO* priv = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(priv, key, nullptr, nullptr, 0, nullptr, nullptr);
  BIO* pub = BIO_new(BIO_s_mem());
  PEM_write_bio_PUBKEY(pub, key);
  KeyPair pair{toText(priv), toText(pub)};
  EVP_PKEY_free(key);
  return pair;
}

DumpPaths WriteDumps(const TempFolder& dir, const std::string& scenarioText,
                     const std::string& stem, const std::string& privatePem) {
  const Scenario scenario = ParseScenario(scenarioText);
  const std::string pem = privatePem.empty() ? DemoPrivateKeyPem() : privatePem;
  DumpPaths paths{dir.Path(stem + ".MF"), dir.Path(stem + ".MFD")};
  WriteBytes(paths.mf, SignDumpWithPemText(EncodeDump(scenario.mf), pem));
  WriteBytes(paths.mfd, SignDumpWithPemText(EncodeDump(scenario.mfd), pem));
  return paths;
}

}  // namespace kvmfd::test
