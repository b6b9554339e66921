/*
 * Encrypts and decrypts user values with AES-256-GCM under a random per-user key kept as Base64 in
 * a file whose path SetUserKeyFile can replace. ProtectUserData reads the key, creating it only
 * when the file is missing, and returns Base64 of a version byte, a 12-byte nonce, the ciphertext
 * and a 16-byte tag. UnprotectUserData checks that layout with DecodeBlock, reads the key without
 * ever creating it and authenticates against the same fixed associated data. g_mutex guards only
 * the key path; each protect or unprotect reads the key file afresh and wipes the key when done.
 */
#include "platform/crypto/user_protect.h"

#include "platform/base/fileopen.h"

#include <QByteArray>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NPlat
{

namespace
{

constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;
// Leads every block; DecodeBlock refuses any other value.
constexpr unsigned char kVersion = 1;
// Binds the blocks to this use: a block made for something else does not authenticate here.
constexpr std::string_view kAad = "TVX4800 user data";

std::mutex g_mutex;
// Empty means DefaultUserKeyFile.
std::string g_keyFile;

// Wipes the key bytes when they go out of scope.
class CKey
{
  public:
    unsigned char bytes[kKeyBytes] = {};
    ~CKey()
    {
        OPENSSL_cleanse(bytes, sizeof bytes);
    }
};

std::string CurrentKeyFile()
{
    std::lock_guard lock(g_mutex);
    // The path is copied under the lock, so a concurrent SetUserKeyFile cannot change it halfway
    // through a call.
    return g_keyFile.empty() ? DefaultUserKeyFile() : g_keyFile;
}

// Reads the key; refuses a file that others may read or write, or that is not the user's own.
bool ReadKey(const std::string& path, CKey& key)
{
    NPlat::EFileFault fault;
    const int fd = NPlat::OpenRegularFile(path.c_str(), O_RDONLY | O_NOFOLLOW, 0, fault);
    if (fd < 0)
        return false;
    struct stat st = {};
    // fstat on the open descriptor, so the checks apply to the very file read: regular, owned by
    // the effective user, no group or other bits, 1 to 1023 bytes; a 32-byte key in Base64 plus
    // newline is 45.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
              (st.st_mode & (S_IRWXG | S_IRWXO)) == 0 && st.st_size > 0 && st.st_size < 1024;
    QByteArray text;
    if (ok)
    {
        text.resize(static_cast<qsizetype>(st.st_size));
        // A single read must return the whole file; a short read fails.
        ok = ::read(fd, text.data(), static_cast<std::size_t>(text.size())) == static_cast<ssize_t>(text.size());
    }
    ::close(fd);
    if (!ok)
        return false;
    // trimmed drops the newline CreateKey writes after the Base64.
    auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    const bool valid = decoded && decoded.decoded.size() == kKeyBytes;
    if (valid)
        std::memcpy(key.bytes, decoded.decoded.constData(), kKeyBytes);
    // Both buffers are wiped whether or not the key was valid.
    OPENSSL_cleanse(decoded.decoded.data(), static_cast<std::size_t>(decoded.decoded.size()));
    OPENSSL_cleanse(text.data(), static_cast<std::size_t>(text.size()));
    return valid;
}

// Writes a fresh key under a temporary name and links it into place, so that a second
// process never reads a half-written key; when another process won the race, its key is used.
bool CreateKey(const std::string& path, CKey& key)
{
    std::error_code ec;
    const std::filesystem::path target(path);
    // Errors here are ignored; a folder that cannot be made shows up as mkstemp failing.
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), ec);
    if (RAND_bytes(key.bytes, kKeyBytes) != 1)
        return false;
    QByteArray text = QByteArray(reinterpret_cast<const char*>(key.bytes), kKeyBytes).toBase64() + '\n';
    // mkstemp fills in the XXXXXX in place, beside the target, so link works within one folder.
    std::string tmp = path + ".XXXXXX";
    const int fd = ::mkstemp(tmp.data()); // mode 0600
    if (fd < 0)
        return false;
    // The whole text is written and synced before link, so the final name never shows a partial
    // key.
    bool ok =
        ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 &&
        ::write(fd, text.constData(), static_cast<std::size_t>(text.size())) == static_cast<ssize_t>(text.size()) &&
        ::fsync(fd) == 0;
    OPENSSL_cleanse(text.data(), static_cast<std::size_t>(text.size()));
    ::close(fd);
    // Unlike rename, link never replaces an existing file; it fails with EEXIST, which is read
    // right after.
    bool linked = ok && ::link(tmp.c_str(), path.c_str()) == 0;
    const bool raced = ok && !linked && errno == EEXIST;
    ::unlink(tmp.c_str());
    if (linked)
        return true;
    // After a lost race the key just drawn is overwritten by the winner's.
    return raced && ReadKey(path, key);
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The block under the Base64 text when it has the form of a protected value.
std::optional<QByteArray> DecodeBlock(std::string_view text)
{
    const auto result = QByteArray::fromBase64Encoding(QByteArray(text.data(), static_cast<qsizetype>(text.size())),
                                                       QByteArray::AbortOnBase64DecodingErrors);
    // At least 29 bytes (1 + 12 + 16), the size of a block made from an empty value.
    if (!result || result.decoded.size() < 1 + kNonceBytes + kTagBytes ||
        static_cast<unsigned char>(result.decoded.at(0)) != kVersion)
        return std::nullopt;
    return result.decoded;
}

} // namespace

std::string DefaultUserKeyFile()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Without a configuration folder the key goes below the current directory.
    if (folder.isEmpty())
        folder = QStringLiteral(".");
    return (folder + QStringLiteral("/Varnox/tvx4800.key")).toStdString();
}

std::string SetUserKeyFile(const std::string& path)
{
    std::lock_guard lock(g_mutex);
    std::string previous = g_keyFile;
    g_keyFile = path;
    return previous;
}

std::string UserKeyFile()
{
    return CurrentKeyFile();
}

std::optional<std::string> ProtectUserData(std::string_view plain)
{
    const std::string path = CurrentKeyFile();
    CKey key;
    if (!ReadKey(path, key))
    {
        // Only a missing key file is replaced; an unusable one is left for the user to look at.
        // One that another process put in place just now is read.
        struct stat st = {};
        // lstat, so a dangling symlink counts as present; only ENOENT means missing.
        const bool bMissing = ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
        // The second ReadKey covers a file created by another process between the first read and
        // lstat; a file that is still unusable gives nullopt.
        if (bMissing ? !CreateKey(path, key) : !ReadKey(path, key))
            return std::nullopt;
    }

    // A 5-byte value gives 1 + 12 + 5 + 16 = 34 bytes, 48 characters of Base64.
    QByteArray block(1 + kNonceBytes + static_cast<qsizetype>(plain.size()) + kTagBytes, '\0');
    auto* out = reinterpret_cast<unsigned char*>(block.data());
    out[0] = kVersion;
    unsigned char* nonce = out + 1;
    unsigned char* cipher = nonce + kNonceBytes;
    // GCM adds no padding, so the ciphertext is as long as the value and the tag follows it.
    unsigned char* tag = cipher + plain.size();
    if (RAND_bytes(nonce, kNonceBytes) != 1)
        return std::nullopt;

    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len = 0;
    // The associated data goes in with a null output buffer; Final writes no bytes in GCM but is
    // required before the tag can be read.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.bytes, nonce) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(kAad.data()),
                          static_cast<int>(kAad.size())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), cipher, &len, reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), cipher + len, &len) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag) != 1)
        return std::nullopt;
    return block.toBase64().toStdString();
}

std::optional<std::string> UnprotectUserData(std::string_view text)
{
    const auto decoded = DecodeBlock(text);
    if (!decoded)
        return std::nullopt;
    const QByteArray& block = *decoded;
    CKey key;
    // A missing key is not created here: without it nothing protected before can be read.
    if (!ReadKey(CurrentKeyFile(), key))
        return std::nullopt;

    const auto* in = reinterpret_cast<const unsigned char*>(block.constData());
    const unsigned char* nonce = in + 1;
    const unsigned char* cipher = nonce + kNonceBytes;
    // Never negative, by DecodeBlock's minimum length.
    const int cipherLen = static_cast<int>(block.size()) - 1 - kNonceBytes - kTagBytes;
    const unsigned char* tag = cipher + cipherLen;

    std::string plain(static_cast<std::size_t>(cipherLen), '\0');
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len = 0;
    // The tag is set before Final, which fails on a wrong key, altered bytes or other associated
    // data.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.bytes, nonce) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(kAad.data()),
                          static_cast<int>(kAad.size())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len, cipher, cipherLen) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, const_cast<unsigned char*>(tag)) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + len, &len) != 1)
    {
        // Any plaintext already written is wiped before failing.
        OPENSSL_cleanse(plain.data(), plain.size());
        return std::nullopt;
    }
    return plain;
}

bool IsProtectedUserData(std::string_view text)
{
    return DecodeBlock(text).has_value();
}

void PrepareUserProtect()
{
    // Sets up an AES-256-GCM decrypt context with no key or nonce and discards it, ignoring the
    // result; key file and path stay untouched.
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (ctx)
        EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr);
}

} // namespace NPlat
