# An HTTP server on 127.0.0.1:443 for the HTTP client's tests and the HTTPS-on-443 fixture: over
# TLS with the chain named by the argument (its path without ".pem" and ".key"), in the clear
# without one. It prints "ready", or "unbindable <reason>" when the port cannot be bound (binding
# below 1024 needs root), and answers every GET with "over tls" or "in the clear".
import http.server, ssl, sys
secure = len(sys.argv) > 1
class Answer(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = b"over tls" if secure else b"in the clear"
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *arguments):
        pass
try:
    server = http.server.HTTPServer(("127.0.0.1", 443), Answer)
except OSError as error:
    print("unbindable", error.strerror, flush=True)
    sys.exit(0)
if secure:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[1] + ".pem", sys.argv[1] + ".key")
    server.socket = context.wrap_socket(server.socket, server_side=True)
print("ready", flush=True)
server.serve_forever()
