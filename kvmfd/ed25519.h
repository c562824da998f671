#pragma once

// Ed25519 (RFC 8032, pure: the message is signed as it is, without a pre-hash) and its keys in
// the PEM forms of RFC 8410: "PRIVATE KEY" (PKCS #8) and "PUBLIC KEY" (SubjectPublicKeyInfo).
// The whole of the library's signing and verifying; ed25519.cpp says why it does not call the
// crypto library's own EdDSA. Before its first use the scheme is tried on RFC 8032's vectors;
// when it does not give their answers, nothing signs and nothing verifies.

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

// False as well for a key that IsUsablePublicKey refuses.
bool VerifyEd25519(std::span<const uint8_t> message, std::span<const uint8_t> signature,
                   const PublicKey& key);
// Whether the bytes are the one encoding of a curve point that is not of small order (1, 2, 4
// or 8): with such a key, signatures that anyone can make would verify.
bool IsUsablePublicKey(const PublicKey& key);
// Deterministic: the same message and seed always give the same signature. Nothing when the
// crypto library fails.
std::optional<Signature> SignEd25519(std::span<const uint8_t> message, const PrivateSeed& seed);
std::optional<PublicKey> PublicKeyOf(const PrivateSeed& seed);
// A fresh seed from the system's strong random source; nothing when the crypto library fails.
std::optional<PrivateSeed> NewPrivateSeed();

// The seed of a PEM "PRIVATE KEY" holding an Ed25519 key; nothing for any other text.
std::optional<PrivateSeed> PrivateSeedFromPem(const std::string& pem);
// The key of a PEM "PUBLIC KEY" holding an Ed25519 key; nothing for any other text, and for a
// text that holds a private key as well.
std::optional<PublicKey> PublicKeyFromPublicPem(const std::string& pem);
std::string PrivateKeyPem(const PrivateSeed& seed);
std::string PublicKeyPem(const PublicKey& key);

}  // namespace kvmfd
