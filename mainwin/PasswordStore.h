// The access lock's password in CFG/ZQ540.PAS.
//
// The file holds one line ended by CR LF: a salted digest of the password in
// the argon2id string layout of libsodium ("$argon2id$v=19$m=...,t=...,p=...$
// <salt>$<hash>"), made with a new random salt at every change. A line in any
// other layout is the password itself in plain text, as older files hold it;
// it stays valid until the next change writes a digest. A missing, unreadable
// or empty (lineless) file means the initial password of the settings.
//
// Every comparison runs in constant time: a digest is verified by libsodium,
// plain texts (the stored plain line, the initial and the master password) are
// compared through fixed-size hashes of both sides. No password is logged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "AppSettings.h"

namespace zq {

inline constexpr const char* kPasswordFileName = "ZQ540.PAS";

class PasswordStore {
public:
    enum class Kind {
        Initial,  // no file or no line: the initial password of the settings
        Plain,    // a line written before digests were used
        Digest,   // a salted digest
    };

    // Holds the initial password until load() reads the file.
    explicit PasswordStore(const AppSettings& settings);

    // Reads the first line of CFG/ZQ540.PAS.
    void load();

    Kind kind() const { return kind_; }
    // The entered text matches the stored password (case-sensitive).
    bool matchesStored(std::string_view entered) const;
    // The entered text equals the master password.
    bool isMaster(std::string_view entered) const;
    // Either of the two: what both lock dialogs accept.
    bool accepts(std::string_view entered) const;

    // Replaces the file by one line holding a new salted digest of `password`
    // (written atomically). On success the store holds the new digest; on
    // failure `error` says why, and the file and the store keep the password
    // in force.
    bool save(std::string_view password, std::string* error = nullptr);

    // CFG/ZQ540.PAS below the program folder.
    static std::string filePath();
    // True when `line` has the digest layout above.
    static bool isDigestLine(std::string_view line);
    // A new salted digest of `password`; nothing when hashing failed.
    static std::optional<std::string> makeDigest(std::string_view password);
    // Exact comparison of two texts whose running time does not depend on
    // where they differ.
    static bool equalConstantTime(std::string_view a, std::string_view b);

private:
    std::string initial_;
    std::string master_;
    Kind kind_ = Kind::Initial;
    std::string stored_;  // the plain line or the digest line
};

}  // namespace zq
