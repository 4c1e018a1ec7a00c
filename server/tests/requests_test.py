#!/usr/bin/env python3
"""quaderno-sito as a browser and a hostile client meet it: run on a small
site in a scratch folder, beside a secret file that no answer may hold,
and asked over a socket byte by byte.

Usage: requests_test.py [--wine LAUNCHER] [--built-site FOLDER] PROGRAM [unittest options]
       requests_test.py --installed SITE PROGRAM

Under Wine (--wine), only that it starts, serves a file with its type and
precompressed copy, and refuses `..` and `%2e%2e`. With --built-site, also
that every file of the built site is sent with its type. With --installed,
only that an installed program finds the site installed beside it, SITE.
"""
import argparse
import gzip
import os
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import unittest

from running import Running, get, read_response, request

SECRET = b"SEGRETO-FUORI-DAL-SITO"
INDEX = "<!doctype html><title>quaderno</title><p>Quaderno è qui.\n".encode()
PAGE = b"export const page = 'quaderno';\n" * 40
GZIPPED = gzip.compress(PAGE, mtime=0)
arguments = None


def make_site(root, links):
    """A site in root/site, with root/secret.txt beside it; with `links`,
    links in it that lead out of it."""
    site = os.path.join(root, "site")
    os.makedirs(os.path.join(site, "bin"))
    files = {"index.html": INDEX, "page.js": PAGE, "page.js.br": b"BROTLI COPY", "page.js.gz": GZIPPED,
             "bin/boxkind.wasm": b"\0asm\1\0\0\0", "manifest.webmanifest": b"{}", "favicon.svg": b"<svg/>",
             "page.css": b"p{}", "empty.txt": b""}
    for name, data in files.items():
        with open(os.path.join(site, name), "wb") as f:
            f.write(data)
    with open(os.path.join(root, "secret.txt"), "wb") as f:
        f.write(SECRET)
    if links:
        os.symlink(os.path.join(root, "secret.txt"), os.path.join(site, "link-out.txt"))
        os.symlink(root, os.path.join(site, "up"))
    return site


def command():
    return ([arguments.wine] if arguments.wine else []) + [arguments.program]


def site_argument(site):
    """The site's folder as the program reads it: under Wine, as a Windows path."""
    if not arguments.wine:
        return site
    return subprocess.run(["winepath", "-w", site], capture_output=True, text=True, check=True).stdout.strip()


class ServerTest(unittest.TestCase):
    links = False

    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="quaderno-sito-")
        cls.site = make_site(cls.root, cls.links)
        cls.server = Running(command(), "--sito", site_argument(cls.site), "--porta", "0", "--senza-browser")

    @classmethod
    def tearDownClass(cls):
        cls.server.kill()
        shutil.rmtree(cls.root)

    def get(self, path, *headers, method="GET"):
        return get(self.server.port, path, *headers, method=method)

    def assertRefused(self, response, status):
        self.assertIsNotNone(response, "no answer")
        self.assertEqual(response.status, status, response.body)
        self.assertNotIn(SECRET, response.body + getattr(response, "rest", b""))


class Serving(ServerTest):
    """What a browser asks for, which every build answers, the Windows one too."""

    def test_the_page_is_served_with_its_type_and_revalidated(self):
        response = self.get("/")
        self.assertEqual(response.status, 200)
        self.assertEqual(response.body, INDEX)
        self.assertEqual(response.header("Content-Type"), "text/html; charset=utf-8")
        self.assertEqual(response.header("Cache-Control"), "no-cache")
        self.assertEqual(response.header("X-Content-Type-Options"), "nosniff")
        unchanged = self.get("/index.html", f"If-None-Match: {response.header('ETag')}")
        self.assertEqual((unchanged.status, unchanged.body), (304, b""))
        self.assertEqual(unchanged.header("ETag"), response.header("ETag"))

    def test_a_precompressed_copy_goes_where_the_request_takes_it(self):
        cases = [("gzip, deflate, br", "br", b"BROTLI COPY"), ("gzip, deflate", "gzip", GZIPPED),
                 ("br;q=0, gzip", "gzip", GZIPPED), ("", None, PAGE)]
        tags = set()
        for accepted, coding, body in cases:
            with self.subTest(accepted=accepted):
                response = self.get("/page.js", f"Accept-Encoding: {accepted}")
                self.assertEqual(response.status, 200)
                self.assertEqual(response.body, body)
                self.assertEqual(response.header("Content-Encoding"), coding)
                self.assertEqual(response.header("Content-Type"), "text/javascript; charset=utf-8")
                self.assertEqual(response.header("Vary"), "Accept-Encoding")
                self.assertEqual(response.header("Cache-Control"), "max-age=300")
                tags.add(response.header("ETag"))
        self.assertEqual(len(tags), 3, "a copy and its original share a validator")

    def test_each_file_has_its_type(self):
        types = {"/bin/boxkind.wasm": "application/wasm", "/manifest.webmanifest": "application/manifest+json",
                 "/favicon.svg": "image/svg+xml", "/page.css": "text/css; charset=utf-8",
                 "/empty.txt": "text/plain; charset=utf-8"}
        for path, media_type in types.items():
            with self.subTest(path=path):
                response = self.get(path)
                self.assertEqual((response.status, response.header("Content-Type")), (200, media_type))
        self.assertEqual(self.get("/empty.txt").body, b"")

    def test_a_path_out_of_the_site_is_refused(self):
        for path in ["/../secret.txt", "/%2e%2e/secret.txt", "/bin/%2E%2E/%2e%2e/secret.txt", "/..%2fsecret.txt",
                     "/..%5csecret.txt", "/..\\secret.txt"]:
            with self.subTest(path=path):
                self.assertRefused(self.get(path), 400)


class Hostile(ServerTest):
    """What a hostile or broken client sends: each gets its error, and no
    answer holds anything from outside the site."""
    links = True

    def test_links_out_of_the_site_and_folders_are_not_served(self):
        for path in ["/link-out.txt", "/up/secret.txt", "/bin/", "/bin", "/up/", "/nothing.js"]:
            with self.subTest(path=path):
                self.assertRefused(self.get(path), 404)

    def test_only_get_and_head_are_allowed(self):
        head = self.get("/", method="HEAD")
        self.assertEqual((head.status, head.body, head.header("Content-Length")), (200, b"", str(len(INDEX))))
        for method in ["POST", "PUT", "DELETE", "OPTIONS", "PATCH"]:
            with self.subTest(method=method):
                response = self.get("/", method=method)
                self.assertRefused(response, 405)
                self.assertEqual(response.header("Allow"), "GET, HEAD")
        self.assertRefused(self.get("/", method="BREW"), 400)

    def test_a_request_with_a_body_is_answered_and_its_connection_closed(self):
        response = request(self.server.port, b"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 32\r\n\r\n" +
                           b"GET /../secret.txt HTTP/1.1\r\n\r\n")
        self.assertRefused(response, 405)
        self.assertTrue(response.closed)
        self.assertEqual(response.rest, b"", "the body was read as a request")

    def test_a_target_that_is_no_path_is_refused(self):
        for target in ["http://127.0.0.1/index.html", "*", "index.html", "/index.html%00", "/%zz"]:
            with self.subTest(target=target):
                self.assertRefused(self.get(target), 400)

    def test_a_very_long_request_line_is_refused_without_reading_it_all(self):
        # A line the library reads whole, and one it would read without end.
        self.assertRefused(self.get("/" + "a" * 10000), 414)
        with socket.create_connection(("127.0.0.1", self.server.port)) as connection:
            connection.sendall(b"GET /")
            refused = None
            try:
                for _ in range(1024):  # up to 64 MiB
                    connection.sendall(b"a" * 65536)
            except OSError:
                refused = read_response(connection)
            self.assertIsNotNone(refused, "64 MiB of request line were read")
            self.assertRefused(refused, 414)

    def test_too_many_headers_are_refused(self):
        headers = [f"X-Filler-{i}: {'b' * 1000}" for i in range(100)]
        response = self.get("/", *headers)
        self.assertRefused(response, 431)
        self.assertTrue(response.closed)

    def test_a_slow_client_is_timed_out(self):
        with socket.create_connection(("127.0.0.1", self.server.port)) as connection:
            connection.sendall(b"GET / HTTP/1.1\r\n")
            # A header byte a second, for up to ten minutes, until answered.
            for _ in range(600):
                if select.select([connection], [], [], 1)[0]:
                    break
                connection.sendall(b"X")
            answered = read_response(connection)
            self.assertIsNotNone(answered, "a client sending a byte a second was never timed out")
            self.assertRefused(answered, 408)
            self.assertTrue(answered.closed)

    def test_ranges_are_ignored(self):
        for ranges in ["bytes=0-0", "bytes=100000-200000", "bytes=0-0,1-1,2-2"]:
            with self.subTest(ranges=ranges):
                response = self.get("/page.js", f"Range: {ranges}")
                self.assertEqual((response.status, response.body), (200, PAGE))
                self.assertEqual(response.header("Accept-Ranges"), "none")
        self.assertRefused(self.get("/page.js", "Range: bytes=50-10"), 416)

    def test_requests_follow_one_another_on_a_connection(self):
        with socket.create_connection(("127.0.0.1", self.server.port)) as connection:
            for path, status in [("/", 200), ("/../secret.txt", 400), ("/page.js", 200), ("/missing", 404)]:
                connection.sendall(f"GET {path} HTTP/1.1\r\nHost: x\r\n\r\n".encode())
                response = read_response(connection)
                self.assertEqual(response.status, status, path)
                self.assertFalse(response.closed)


class Life(unittest.TestCase):
    """Starting, the port, the site's folder and the end, as a teacher meets them."""

    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="quaderno-sito-")
        cls.site = make_site(cls.root, False)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root)

    def run_program(self, *words):
        return subprocess.run([*command(), *words], capture_output=True, text=True, timeout=60, check=False)

    def test_ctrl_c_ends_it_cleanly(self):
        server = Running(command(), "--sito", self.site, "--porta", "0", "--senza-browser", "--verbose")
        self.assertEqual(get(server.port, "/").status, 200)
        self.assertEqual(server.stop(), 0)
        output = server.output()
        self.assertIn("127.0.0.1 GET / 200\n", output)
        self.assertTrue(output.endswith("quaderno è chiuso.\n"), output)

    def test_a_port_in_use_is_said(self):
        with socket.socket() as taken:
            taken.bind(("127.0.0.1", 0))
            taken.listen()
            port = taken.getsockname()[1]
            done = self.run_program("--sito", self.site, "--porta", str(port), "--senza-browser")
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr, f"quaderno-sito: la porta {port} non si può usare: è già in uso, o è riservata "
                                      "al sistema; scegline un'altra con --porta\n")

    def test_the_usual_port_taken_gives_another(self):
        with socket.socket() as taken:
            try:
                taken.bind(("127.0.0.1", 8000))
                taken.listen()
            except OSError:
                pass  # taken already, which is what is wanted
            server = Running(command(), "--sito", self.site, "--senza-browser")
            try:
                self.assertNotEqual(server.port, 8000)
                self.assertIn("La porta 8000 è già in uso (forse quaderno è già aperto): questa volta quaderno usa "
                              f"la porta {server.port}.\n", server.output())
                self.assertEqual(get(server.port, "/").status, 200)
            finally:
                server.stop()

    def test_a_folder_without_a_site_is_said(self):
        done = self.run_program("--sito", self.root + "/nowhere")
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr, f"quaderno-sito: nella cartella {self.root}/nowhere non c'è il sito di "
                                      "quaderno (manca index.html)\n")

    def test_usage(self):
        done = self.run_program("--porta", "ottomila")
        self.assertEqual((done.returncode, done.stderr),
                         (2, "quaderno-sito: --porta vuole un numero da 0 a 65535, non ottomila\n"))
        helped = self.run_program("--help")
        self.assertEqual(helped.returncode, 0)
        self.assertTrue(helped.stdout.startswith("uso: quaderno-sito [--rete]"), helped.stdout)


class BuiltSite(unittest.TestCase):
    """Every file of the built site, with the type a browser needs."""

    def test_every_file_is_sent_with_its_type(self):
        server = Running(command(), "--sito", arguments.built_site, "--porta", "0", "--senza-browser")
        try:
            for directory, _, names in os.walk(arguments.built_site):
                for name in names:
                    path = "/" + os.path.relpath(os.path.join(directory, name), arguments.built_site)
                    if name.endswith((".br", ".gz")):
                        continue
                    with self.subTest(path=path):
                        response = get(server.port, path, "Accept-Encoding: gzip, deflate, br", method="HEAD")
                        self.assertEqual(response.status, 200)
                        self.assertNotEqual(response.header("Content-Type"), "application/octet-stream")
                        if os.path.exists(os.path.join(directory, name + ".br")):
                            self.assertEqual(response.header("Content-Encoding"), "br")
        finally:
            server.stop()


class Installed(unittest.TestCase):
    """An installed quaderno-sito, started with no folder named."""

    def test_it_serves_the_site_installed_beside_it(self):
        server = Running(command(), "--porta", "0", "--senza-browser")
        try:
            with open(os.path.join(arguments.installed, "index.html"), "rb") as index:
                self.assertEqual(get(server.port, "/").body, index.read())
        finally:
            server.stop()


def main():
    global arguments
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine")
    parser.add_argument("--built-site")
    parser.add_argument("--installed")
    parser.add_argument("program")
    arguments, rest = parser.parse_known_args()
    tests = unittest.TestSuite()
    loader = unittest.defaultTestLoader
    kinds = [Serving] if arguments.wine else [Serving, Hostile, Life] + ([BuiltSite] if arguments.built_site else [])
    if arguments.installed:
        kinds = [Installed]
    for kind in kinds:
        tests.addTests(loader.loadTestsFromTestCase(kind))
    if rest:
        tests = unittest.TestSuite(t for t in _flatten(tests) if any(r in t.id() for r in rest))
    result = unittest.TextTestRunner(verbosity=2).run(tests)
    return 0 if result.wasSuccessful() else 1


def _flatten(suite):
    for test in suite:
        yield from _flatten(test) if isinstance(test, unittest.TestSuite) else [test]


if __name__ == "__main__":
    sys.exit(main())
