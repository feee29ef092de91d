"""Many TCP clients at once against an HTTP server on 127.0.0.1, for the tests of the servers'
limits. Each client connects from a local address of its own choosing: on Linux every 127.x.y.z
address is this machine, so a client bound to 127.0.0.2 is another peer than one on 127.0.0.1.

  crowd_client.py idle PORT FIRST_SOURCE SOURCES PER_SOURCE
      Waits for a line on standard input, then opens PER_SOURCE connections from each of SOURCES
      addresses counting up from FIRST_SOURCE (127.0.0.2, 127.0.0.3, ...) and sends nothing on
      them. Prints "ready <opened> <failed>" once every connect has ended (at most 10 s), then
      keeps the connections until standard input closes.

  crowd_client.py flood PORT SOURCE CLIENTS SECONDS REQUEST
      CLIENTS threads, each sending REQUEST ("\\r\\n" written as escapes) over a new connection
      from SOURCE as soon as the one before has ended, until SECONDS have passed. Prints one JSON
      object: "statuses", how many exchanges ended with each status ("none" for a connection
      closed or reset without a reply, "error" for a failed connect or a timeout), and "bodies",
      the body of the first reply of each status.
"""
import errno
import ipaddress
import json
import selectors
import socket
import sys
import threading
import time


def idle(port, first_source, sources, per_source):
    sys.stdin.readline()
    selector = selectors.DefaultSelector()
    pending = []
    failed = 0
    start = ipaddress.IPv4Address(first_source)
    for s in range(sources):
        for _ in range(per_source):
            sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            sock.setblocking(False)
            sock.bind((str(start + s), 0))
            if sock.connect_ex(("127.0.0.1", port)) not in (0, errno.EINPROGRESS):
                failed += 1
                sock.close()
                continue
            selector.register(sock, selectors.EVENT_WRITE)
            pending.append(sock)
    opened = []
    deadline = time.monotonic() + 10
    while pending and time.monotonic() < deadline:
        for key, _ in selector.select(timeout=0.2):
            sock = key.fileobj
            selector.unregister(sock)
            pending.remove(sock)
            if sock.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR) == 0:
                opened.append(sock)
            else:
                failed += 1
                sock.close()
    failed += len(pending)
    print("ready", len(opened), failed, flush=True)
    sys.stdin.read()


def flood(port, source, clients, seconds, request):
    end = time.monotonic() + seconds
    lock = threading.Lock()
    statuses = {}
    bodies = {}

    def record(status, body):
        with lock:
            statuses[status] = statuses.get(status, 0) + 1
            bodies.setdefault(status, body)

    def client():
        while time.monotonic() < end:
            received = b""
            try:
                with socket.create_connection(("127.0.0.1", port), timeout=20, source_address=(source, 0)) as sock:
                    sock.sendall(request)
                    while True:
                        chunk = sock.recv(65536)
                        if not chunk:
                            break
                        received += chunk
            except ConnectionError:
                pass
            except OSError:
                record("error", "")
                continue
            if not received.startswith(b"HTTP/"):
                record("none", "")
                continue
            head, _, body = received.partition(b"\n\n")
            record(head.split(b" ")[1].decode("latin-1"), body.decode("latin-1"))

    threads = [threading.Thread(target=client) for _ in range(clients)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    print(json.dumps({"statuses": statuses, "bodies": bodies}), flush=True)


def main():
    mode = sys.argv[1]
    if mode == "idle":
        idle(int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), int(sys.argv[5]))
    elif mode == "flood":
        request = sys.argv[6].encode("latin-1").decode("unicode_escape").encode("latin-1")
        flood(int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), float(sys.argv[5]), request)
    else:
        sys.exit("crowd_client.py: unknown mode " + mode)


if __name__ == "__main__":
    main()
