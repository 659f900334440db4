#include "platform/core/Digest.h"

#include <openssl/evp.h>

#include <cstdlib>

namespace pb {

Sha256 sha256(std::string_view bytes) {
  Sha256 out{};
  unsigned int length = 0;
  // EVP_Digest fails only when the library cannot allocate its context: nothing sensible is left.
  if (EVP_Digest(bytes.data(), bytes.size(), out.data(), &length, EVP_sha256(), nullptr) != 1 ||
      length != out.size())
    std::abort();
  return out;
}

}  // namespace pb
