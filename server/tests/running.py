"""quaderno-sito started as a person starts it, for the tests: its command
(under a launcher such as Wine's, where one is given), its standard output
read as it comes, and raw HTTP requests to it over a socket."""
import re
import socket
import subprocess
import threading

# How long to wait for the program to say where it serves: a guard against a
# hang (Wine's first start can take a while), not a measure.
START = 120


class Running:
    """quaderno-sito running with `arguments`; its address is `url`, `port`."""

    def __init__(self, command, *arguments):
        self.process = subprocess.Popen([*command, *arguments], stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.lines = []
        self.said = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()
        line = self.wait_for(r"(quaderno è aperto su|Su questo computer:) http://127\.0\.0\.1:(\d+)/")
        if line is None:
            self.process.kill()
            raise AssertionError(f"quaderno-sito said no address, exit status {self.process.wait()}:\n"
                                 + "".join(self.lines) + self.process.stderr.read().decode("utf-8", "replace"))
        self.port = int(re.search(r":(\d+)/", line).group(1))
        self.url = f"http://127.0.0.1:{self.port}/"

    def _read(self):
        for raw in self.process.stdout:
            with self.said:
                self.lines.append(raw.decode("utf-8", "replace"))
                self.said.notify_all()
        with self.said:
            self.said.notify_all()

    def wait_for(self, pattern):
        """Returns the first line of the output that matches `pattern`,
        waiting for it; None if the program ends or says nothing more."""
        with self.said:
            found = lambda: next((l for l in self.lines if re.search(pattern, l)), None)
            self.said.wait_for(lambda: found() or self.process.poll() is not None, timeout=START)
            return found()

    def output(self):
        with self.said:
            return "".join(self.lines)

    def stop(self):
        """Ends it as Ctrl+C does; returns its exit status."""
        self.process.send_signal(2)
        status = self.process.wait(timeout=START)
        self.process.stdout.close()
        self.process.stderr.close()
        return status

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.process.stdout.close()
        self.process.stderr.close()


class Response:
    def __init__(self, status, headers, body, closed):
        self.status, self.headers, self.body, self.closed = status, headers, body, closed

    def header(self, name):
        return self.headers.get(name.lower())


def read_response(connection, head_request=False):
    """Reads one response from a socket: its status, headers and body (by its
    Content-Length), and whether the server then closed the connection."""
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = connection.recv(65536)
        if not chunk:
            if not data:
                return None
            raise AssertionError(f"the connection closed within a response's head: {data!r}")
        data += chunk
    head, body = data.split(b"\r\n\r\n", 1)
    lines = head.decode("latin-1").split("\r\n")
    status = int(lines[0].split()[1])
    headers = {}
    for line in lines[1:]:
        name, value = line.split(":", 1)
        headers[name.strip().lower()] = value.strip()
    length = 0 if head_request or status == 304 else int(headers.get("content-length", "0"))
    while len(body) < length:
        chunk = connection.recv(65536)
        if not chunk:
            raise AssertionError(f"the connection closed {length - len(body)} bytes before the body's end")
        body += chunk
    closed = headers.get("connection") == "close"
    return Response(status, headers, body[:length], closed)


def request(port, data, head_request=False):
    """Sends raw bytes as a request on a new connection and returns the
    response, with whether the server closed the connection after it."""
    with socket.create_connection(("127.0.0.1", port), timeout=START) as connection:
        connection.sendall(data)
        response = read_response(connection, head_request)
        connection.shutdown(socket.SHUT_WR)
        rest = b""
        while chunk := connection.recv(65536):
            rest += chunk
        if response is not None:
            response.rest = rest
        return response


def get(port, path, *headers, method="GET"):
    lines = [f"{method} {path} HTTP/1.1", "Host: 127.0.0.1", "Connection: close", *headers, "", ""]
    return request(port, "\r\n".join(lines).encode("latin-1"), head_request=method == "HEAD")
