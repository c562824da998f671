#pragma once

// Ed25519 (RFC 8032, pure: the message is signed as it is, without a pre-hash) and its keys in
// the PEM forms of RFC 8410: "PRIVATE KEY" (PKCS #8) and "PUBLIC KEY" (SubjectPublicKeyInfo).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kvmfd {

using PublicKey = std::array<uint8_t, 32>;
// The 32-byte secret that RFC 8032 calls the private key; the key pair follows from it.
using PrivateSeed = std::array<uint8_t, 32>;
using Signature = std::array<uint8_t, 64>;

bool VerifyEd25519(std::span<const uint8_t> message, std::span<const uint8_t> signature,
                   const PublicKey& key);
// Deterministic: the same message and seed always give the same signature. Nothing when the
// crypto library fails.
std::optional<Signature> SignEd25519(std::span<const uint8_t> message, const PrivateSeed& seed);
std::optional<PublicKey> PublicKeyOf(const PrivateSeed& seed);
// A fresh seed from the system's strong random source; nothing when the crypto library fails.
std::optional<PrivateSeed> NewPrivateSeed();

// The seed of a PEM "PRIVATE KEY" holding an Ed25519 key; nothing for any other text.
std::optional<PrivateSeed> PrivateSeedFromPem(const std::string& pem);
// The key of a PEM "PUBLIC KEY" holding an Ed25519 key; nothing for any other text.
std::optional<PublicKey> PublicKeyFromPublicPem(const std::string& pem);
std::string PrivateKeyPem(const PrivateSeed& seed);
std::string PublicKeyPem(const PublicKey& key);

}  // namespace kvmfd
