/*
 * Keeps the access password as one line of a file and judges entered text against it. load() sorts
 * the line into digest, plain text or none, and that kind picks the comparison matchesStored()
 * makes; accepts() adds the master password as a second way in. save() hashes first, writes second
 * and changes the members last. Each function that calls libsodium asks sodiumReady() first.
 */
#include "PasswordStore.h"

#include <sodium.h>

#include "ProgramFolder.h"
#include "TextFile.h"

namespace zq {

namespace {

bool sodiumReady() {
    // sodium_init() gives 0 on the first success, 1 when the library is already set up and -1 on
    // failure, so >= 0 takes both good results. The static keeps the answer for the life of the
    // process: after a failure comparisons say no and no digest is made.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Work factors of the digest: libsodium's interactive level (64 MiB, 2 passes),
// the level it names for logins.
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr std::size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

}  // namespace

PasswordStore::PasswordStore(const AppSettings& settings)
    : initial_(settings.initialPassword), master_(settings.masterPassword) {}

std::string PasswordStore::filePath() { return cfgPath(kPasswordFileName); }

void PasswordStore::load() {
    const auto lines = readLines(filePath());
    if (!lines || lines->empty()) {
        kind_ = Kind::Initial;
        stored_.clear();
        return;
    }
    stored_ = lines->front();
    kind_ = isDigestLine(stored_) ? Kind::Digest : Kind::Plain;
}

bool PasswordStore::isDigestLine(std::string_view line) {
    const std::string_view prefix = crypto_pwhash_argon2id_STRPREFIX;
    // STRBYTES counts the closing zero, so a digest line has at most STRBYTES - 1 characters. Only
    // length and prefix are tested: "$argon2id$x", 11 characters against a prefix of 10, already
    // counts as a digest.
    return line.size() > prefix.size() && line.size() < crypto_pwhash_STRBYTES &&
           line.substr(0, prefix.size()) == prefix;
}

bool PasswordStore::equalConstantTime(std::string_view a, std::string_view b) {
    if (!sodiumReady()) return false;
    // sodium_memcmp() needs two buffers of one length, which hashes give for texts of differing
    // lengths.
    unsigned char ha[crypto_generichash_BYTES];
    unsigned char hb[crypto_generichash_BYTES];
    crypto_generichash(ha, sizeof ha, reinterpret_cast<const unsigned char*>(a.data()), a.size(),
                       nullptr, 0);
    crypto_generichash(hb, sizeof hb, reinterpret_cast<const unsigned char*>(b.data()), b.size(),
                       nullptr, 0);
    const bool same = sodium_memcmp(ha, hb, sizeof ha) == 0;
    sodium_memzero(ha, sizeof ha);
    sodium_memzero(hb, sizeof hb);
    return same;
}

bool PasswordStore::matchesStored(std::string_view entered) const {
    switch (kind_) {
    case Kind::Initial:
        return equalConstantTime(entered, initial_);
    case Kind::Plain:
        return equalConstantTime(entered, stored_);
    case Kind::Digest:
        // A damaged digest matches nothing; the master password still unlocks.
        return sodiumReady() &&
               crypto_pwhash_str_verify(stored_.c_str(), entered.data(), entered.size()) == 0;
    }
    return false;
}

bool PasswordStore::isMaster(std::string_view entered) const {
    // The settings may hold the master password as a digest or as plain text; the layout is judged
    // anew at each call.
    if (isDigestLine(master_)) {
        return sodiumReady() &&
               crypto_pwhash_str_verify(master_.c_str(), entered.data(), entered.size()) == 0;
    }
    return equalConstantTime(entered, master_);
}

bool PasswordStore::accepts(std::string_view entered) const {
    // Both checks run whatever the first gives, so the time taken does not
    // tell which one matched.
    const bool master = isMaster(entered);
    const bool stored = matchesStored(entered);
    return master || stored;
}

std::optional<std::string> PasswordStore::makeDigest(std::string_view password) {
    if (!sodiumReady()) return std::nullopt;
    char out[crypto_pwhash_STRBYTES];
    // The result carries its own salt and work factors and ends in a zero, so it can be stored as
    // a plain string and verified without them.
    if (crypto_pwhash_str(out, password.data(), password.size(), kOpsLimit, kMemLimit) != 0) {
        return std::nullopt;
    }
    return std::string(out);
}

bool PasswordStore::save(std::string_view password, std::string* error) {
    const auto digest = makeDigest(password);
    if (!digest) {
        if (error) *error = "the password could not be hashed";
        return false;
    }
    if (!writeLinesAtomic(filePath(), {*digest}, error)) return false;
    kind_ = Kind::Digest;
    stored_ = *digest;
    return true;
}

}  // namespace zq
