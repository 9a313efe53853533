// The secure channel on OpenSSL, opened through SharedLibraries on the first channel rather than
// with the program (a game that never connects to wss never loads it).

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>

#include "platform/SecureChannel.h"
#include "platform/SharedLibraries.h"

namespace {

// The functions used (some of OpenSSL's names are macros over SSL_ctrl and SSL_CTX_ctrl).
#define TWL_SSL_FUNCTIONS(X)                                                                                           \
    X(TLS_client_method)                                                                                               \
    X(SSL_CTX_new)                                                                                                     \
    X(SSL_CTX_free)                                                                                                    \
    X(SSL_CTX_ctrl)                                                                                                    \
    X(SSL_CTX_set_verify)                                                                                              \
    X(SSL_CTX_set_default_verify_paths)                                                                                \
    X(SSL_new)                                                                                                         \
    X(SSL_free)                                                                                                        \
    X(SSL_set_fd)                                                                                                      \
    X(SSL_ctrl)                                                                                                        \
    X(SSL_set1_host)                                                                                                   \
    X(SSL_get0_param)                                                                                                  \
    X(SSL_connect)                                                                                                     \
    X(SSL_read)                                                                                                        \
    X(SSL_write)                                                                                                       \
    X(SSL_get_error)                                                                                                   \
    X(SSL_get_verify_result)                                                                                           \
    X(SSL_shutdown)                                                                                                    \
    X(X509_VERIFY_PARAM_set1_ip_asc)                                                                                   \
    X(X509_verify_cert_error_string)                                                                                   \
    X(ERR_get_error)                                                                                                   \
    X(ERR_clear_error)                                                                                                 \
    X(ERR_error_string_n)

struct SslLibrary {
#define TWL_SSL_FIELD(name) decltype(&::name) name = nullptr;
    TWL_SSL_FUNCTIONS(TWL_SSL_FIELD)
#undef TWL_SSL_FIELD
};

const SharedLibraryTable<SslLibrary>& Library()
{
    // The names of the libraries built against, read from them by the build.
    static const SharedLibraryTable<SslLibrary> library({SSL_SONAME, CRYPTO_SONAME},
                                                        [](SharedLibraries& libraries, SslLibrary& table) {
#define TWL_FIND(name) &&TWL_FIND_FUNCTION(table, libraries, name, #name)
                                                            return true TWL_SSL_FUNCTIONS(TWL_FIND);
#undef TWL_FIND
                                                        });
    return library;
}

const SslLibrary& Ssl()
{
    return Library().Functions();
}

// The library's own text for its last error, or the fallback.
std::string LastErrorText(const char* fallback)
{
    const unsigned long code = Ssl().ERR_get_error();
    if (code == 0) return fallback;
    char text[256];
    Ssl().ERR_error_string_n(code, text, sizeof text);
    return text;
}

class OpenSslChannel final : public SecureChannel {
public:
    OpenSslChannel(SSL_CTX* context, SSL* ssl) : m_context(context), m_ssl(ssl) {}
    ~OpenSslChannel() override
    {
        if (m_done) Ssl().SSL_shutdown(m_ssl);
        Ssl().SSL_free(m_ssl);
        Ssl().SSL_CTX_free(m_context);
    }

    int Handshake() override
    {
        Ssl().ERR_clear_error();
        const int result = Ssl().SSL_connect(m_ssl);
        if (result == 1) {
            m_done = true;
            return 1;
        }
        const int error = Ssl().SSL_get_error(m_ssl, result);
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) return 0;
        const long verified = Ssl().SSL_get_verify_result(m_ssl);
        if (verified != X509_V_OK)
            m_error = std::string("certificate check failed: ") + Ssl().X509_verify_cert_error_string(verified);
        else
            m_error = "TLS handshake failed: " +
                      LastErrorText(error == SSL_ERROR_SYSCALL ? "the connection broke" : "?");
        return -1;
    }

    int32_t Read(void* data, int32_t size) override
    {
        Ssl().ERR_clear_error();
        const int result = Ssl().SSL_read(m_ssl, data, size);
        if (result > 0) return result;
        const int error = Ssl().SSL_get_error(m_ssl, result);
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) return 0;
        m_error = error == SSL_ERROR_ZERO_RETURN ? "closed by the peer" : LastErrorText("the connection broke");
        return -1;
    }

    int32_t Write(const void* data, int32_t size) override
    {
        if (size <= 0) return 0;
        // A write the socket could not take must be repeated with the same length; the caller only
        // ever adds behind the bytes it still offers.
        const int32_t length = m_pendingWrite > 0 && m_pendingWrite <= size ? m_pendingWrite : size;
        Ssl().ERR_clear_error();
        const int result = Ssl().SSL_write(m_ssl, data, length);
        if (result > 0) {
            m_pendingWrite = 0;
            return result;
        }
        const int error = Ssl().SSL_get_error(m_ssl, result);
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
            m_pendingWrite = length;
            return 0;
        }
        m_error = LastErrorText("the connection broke");
        return -1;
    }

    const std::string& Error() const override { return m_error; }

private:
    SSL_CTX* m_context;
    SSL* m_ssl;
    bool m_done = false;
    int32_t m_pendingWrite = 0;
    std::string m_error;
};

} // namespace

std::unique_ptr<SecureChannel> SecureChannel_Open(SocketHandle socket, const std::string& host, std::string* error)
{
    std::string reason;
    if (!Library().Opened(&reason)) {
        *error = "OpenSSL could not be opened: " + reason;
        return nullptr;
    }
    const SslLibrary& ssl = Ssl();
    SSL_CTX* context = ssl.SSL_CTX_new(ssl.TLS_client_method());
    if (context == nullptr) {
        *error = LastErrorText("no TLS context");
        return nullptr;
    }
    ssl.SSL_CTX_ctrl(context, SSL_CTRL_SET_MIN_PROTO_VERSION, TLS1_2_VERSION, nullptr);
    ssl.SSL_CTX_ctrl(context, SSL_CTRL_MODE, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER,
                     nullptr);
    ssl.SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    if (ssl.SSL_CTX_set_default_verify_paths(context) != 1) {
        *error = "the system's trust store could not be read: " + LastErrorText("?");
        ssl.SSL_CTX_free(context);
        return nullptr;
    }
    SSL* connection = ssl.SSL_new(context);
    if (connection == nullptr) {
        *error = LastErrorText("no TLS connection");
        ssl.SSL_CTX_free(context);
        return nullptr;
    }
    auto channel = std::make_unique<OpenSslChannel>(context, connection);
    in_addr literal;
    const bool isAddress = inet_pton(AF_INET, host.c_str(), &literal) == 1;
    // An address is checked against the certificate's IP entries and is never sent as SNI.
    const bool named = isAddress ? ssl.X509_VERIFY_PARAM_set1_ip_asc(ssl.SSL_get0_param(connection), host.c_str()) == 1
                                 : ssl.SSL_set1_host(connection, host.c_str()) == 1 &&
                                       ssl.SSL_ctrl(connection, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                                                    const_cast<char*>(host.c_str())) == 1;
    if (!named || ssl.SSL_set_fd(connection, socket) != 1) {
        *error = "the peer's name could not be set: " + LastErrorText("?");
        return nullptr;
    }
    return channel;
}
