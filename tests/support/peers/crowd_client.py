"""Many TCP clients at once against an HTTP server on 127.0.0.1, for the tests of the servers'
limits and bench/http_flood_bench.sh. Each client connects from a local address of its own
choosing: on Linux every 127.x.y.z address is this machine, so a client bound to 127.0.0.2 is
another peer than one on 127.0.0.1. Run with the system's python3.

  crowd_client.py idle PORT FIRST_SOURCE SOURCES PER_SOURCE
      Waits for a line on standard input, then opens PER_SOURCE connections from each of SOURCES
      addresses counting up from FIRST_SOURCE (127.0.0.2, 127.0.0.3, ...) and sends nothing on
      them. Prints "ready <opened> <failed>" once every connect has ended (at most 10 s), then
      keeps the connections until standard input closes.

  crowd_client.py churn PORT FIRST_SOURCE SOURCES CONNECTIONS SECONDS [REQUEST]
      Keeps CONNECTIONS connections open that send nothing, spread over SOURCES addresses counting
      up from FIRST_SOURCE; each one the server closes is opened again at once, for SECONDS or
      until SIGTERM. Prints one JSON object: "connects" (connections opened), "closed" (closed by
      the server), "failed" and "open" (open at the end). With REQUEST each connection sends it
      once connected and reads the answer; a connection that got one is left open once the server
      has sent everything, as long as a server waits for its client to close (10 s), and is then
      closed and opened again ("answered" counts them); one closed without an answer is opened
      again at once.

  crowd_client.py flood PORT SOURCE CLIENTS SECONDS REQUEST
      CLIENTS threads, each sending REQUEST ("\\r\\n" written as escapes) over a new connection
      from SOURCE as soon as the one before has ended, for SECONDS (the exchanges under way still
      end) or until SIGTERM (they are given up). Prints one JSON object: "statuses", how many
      exchanges ended with each status ("none" for a connection closed or reset without a reply,
      "error" for a failed connect or no answer within 20 s, "unanswered" for one given up), and
      "bodies", the body of the first reply of each status.

  crowd_client.py calls PORT SOURCE CLIENTS REQUESTS REQUEST
      CLIENTS threads, each sending REQUEST REQUESTS times from SOURCE, over a new connection as
      soon as the one before has ended, or until SIGTERM (the exchanges under way are given up).
      Prints one JSON object as flood does.

  crowd_client.py leave PORT SOURCE REQUESTS PAUSE REQUEST
      One client sending REQUEST REQUESTS times from SOURCE, PAUSE seconds apart, or until
      SIGTERM, each over a new connection that it leaves open once the server has sent everything
      (as a connection pool that keeps what the server finished) until the last answer is in.
      Prints one JSON object as flood does.

  crowd_client.py hangup PORT SOURCE SECONDS REQUEST
      One client sending REQUEST over a new connection from SOURCE, waiting a moment (50 ms) for
      an answer and closing the connection, then again at once, for SECONDS or until SIGTERM.
      Prints one JSON object: "sent" (requests sent) and "statuses", how many exchanges ended
      with each status within the moment ("quiet" when nothing came, "none" for a connection
      closed or reset without a reply, "error" for a failed connect).

  crowd_client.py each PORT FIRST_SOURCE SOURCES REQUEST
      Sends REQUEST once from each of SOURCES addresses counting up from FIRST_SOURCE, one after
      another, each waiting for its reply (at most 20 s). Prints one JSON object as flood does.

  crowd_client.py unread PORT FIRST_SOURCE SOURCES CLIENTS SECONDS REQUEST
      Keeps CLIENTS connections open, spread over SOURCES addresses counting up from FIRST_SOURCE,
      each with a receive buffer of 4 KB, sending REQUEST once connected and reading nothing of
      the answer; each one the server closes or resets is opened again at once, for SECONDS or
      until SIGTERM. Prints one JSON object as churn does, without "answered".

  crowd_client.py pages PORT SOURCE SECONDS PAUSE TIMEOUT REQUEST
      One client, as a person's browser: sends REQUEST from SOURCE over a new connection and reads
      the reply, giving it up after TIMEOUT seconds, then again PAUSE seconds after, for SECONDS or
      until SIGTERM. Prints one JSON object as flood does ("timeout" for an exchange given up),
      with "seconds", the time of each exchange that got a reply, in the order asked.

The waits for a reply (20 s) and for the idle connects (10 s) are those of a quiet machine; with
CROWD_PATIENCE_SECONDS set in the environment (what the caller's measure of the machine allows)
they are that long where that is longer.
"""
import errno
import ipaddress
import json
import os
import resource
import select
import selectors
import signal
import socket
import sys
import threading
import time


# How long a client waits for its reply, and the idle connects for their ends, beyond what a quiet
# machine needs (the caller's measure of the machine, when it gives one).
PATIENCE = float(os.environ.get("CROWD_PATIENCE_SECONDS", "0"))
REPLY_SECONDS = max(20.0, PATIENCE)
CONNECTS_SECONDS = max(10.0, PATIENCE)

# Connects under way at once in churn mode.
CONNECTING = 256

# How long a server waits for its client to close a connection whose answer it has sent; churn
# leaves an answered connection open that long.
KEPT_SECONDS = 10


def raise_open_files_limit():
    # As many sockets as the hard limit allows, whatever soft limit the caller has.
    hard = resource.getrlimit(resource.RLIMIT_NOFILE)[1]
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))


def idle(port, first_source, sources, per_source):
    raise_open_files_limit()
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
    deadline = time.monotonic() + CONNECTS_SECONDS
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


def churn(port, first_source, sources, connections, seconds, request=None):
    raise_open_files_limit()
    selector = selectors.DefaultSelector()
    first = ipaddress.IPv4Address(first_source)
    counts = {"connects": 0, "closed": 0, "failed": 0}
    if request is not None:
        counts["answered"] = 0
    # Answered connections left open: (when they are closed, socket, slot), in the order they came.
    kept = []

    def open_one(slot):
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.setblocking(False)
        sock.bind((str(first + slot % sources), 0))
        if sock.connect_ex(("127.0.0.1", port)) not in (0, errno.EINPROGRESS):
            counts["failed"] += 1
            sock.close()
            return False
        # slot, connected, answered
        selector.register(sock, selectors.EVENT_READ | selectors.EVENT_WRITE, [slot, False, False])
        return True

    # Connects are started a few at a time, as fast as they end: a burst of hundreds at once would
    # overrun the server's accept queue, and the system would hold the rest back for seconds.
    waiting = list(range(connections))
    end = time.monotonic() + seconds
    stop = []
    signal.signal(signal.SIGTERM, lambda *_: stop.append(True))
    while time.monotonic() < end and not stop:
        for key, events in selector.select(timeout=0.01 if waiting else 0.2):
            sock, data = key.fileobj, key.data
            if not data[1]:
                # The connect has ended.
                if sock.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR) != 0:
                    counts["failed"] += 1
                    selector.unregister(sock)
                    sock.close()
                    waiting.append(data[0])
                    continue
                data[1] = True
                counts["connects"] += 1
                selector.modify(sock, selectors.EVENT_READ, data)
                if request is not None:
                    try:
                        sock.send(request)
                    except OSError:
                        pass
                continue
            if events & selectors.EVENT_READ:
                try:
                    if sock.recv(65536):
                        data[2] = True
                        continue
                except OSError:
                    pass
                counts["closed"] += 1
                selector.unregister(sock)
                if data[2]:
                    counts["answered"] += 1
                    kept.append((time.monotonic() + KEPT_SECONDS, sock, data[0]))
                    continue
                sock.close()
                waiting.append(data[0])
        while kept and kept[0][0] <= time.monotonic():
            _, sock, slot = kept.pop(0)
            sock.close()
            waiting.append(slot)
        # Connections closed (or not opened yet) are opened again; a failed connect waits a pass.
        connecting = sum(1 for key in selector.get_map().values() if not key.data[1])
        again, waiting = waiting[:max(0, CONNECTING - connecting)], waiting[max(0, CONNECTING - connecting):]
        for slot in again:
            if not open_one(slot):
                waiting.append(slot)
    counts["open"] = sum(1 for key in selector.get_map().values() if key.data[1]) + len(kept)
    print(json.dumps(counts), flush=True)


class Tally:
    """How many exchanges ended with each status, and the body of the first reply of each; the
    clients of one mode may record from threads of their own."""

    def __init__(self):
        self.lock = threading.Lock()
        self.statuses = {}
        self.bodies = {}
        self.under_way = 0

    def begin(self):
        with self.lock:
            self.under_way += 1

    def record(self, status, body="", begun=False):
        with self.lock:
            if begun:
                self.under_way -= 1
            self.statuses[status] = self.statuses.get(status, 0) + 1
            self.bodies.setdefault(status, body)

    def print(self):
        """Prints what was recorded; exchanges begun and not ended count as "unanswered"."""
        with self.lock:
            statuses = dict(self.statuses)
            if self.under_way:
                statuses["unanswered"] = self.under_way
            print(json.dumps({"statuses": statuses, "bodies": self.bodies}), flush=True)


def in_parallel(port, source, clients, request, more, stop=None):
    """CLIENTS threads, each exchanging the request over a new connection after the other while
    more(exchanges it has had) holds; when stop is set, the exchanges under way are given up."""
    tally = Tally()

    def client():
        done = 0
        while more(done):
            done += 1
            tally.begin()
            try:
                status, body = exchange(port, source, request, REPLY_SECONDS)
            except ConnectionError:
                status, body = "none", ""
            except OSError:
                status, body = "error", ""
            tally.record(status, body, begun=True)

    threads = [threading.Thread(target=client, daemon=True) for _ in range(clients)]
    for thread in threads:
        thread.start()
    for thread in threads:
        while thread.is_alive() and not (stop and stop.is_set()):
            thread.join(0.2)
    tally.print()


def flood(port, source, clients, seconds, request):
    end = time.monotonic() + seconds
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    in_parallel(port, source, clients, request, lambda _: time.monotonic() < end and not stop.is_set(), stop)


def calls(port, source, clients, requests, request):
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    in_parallel(port, source, clients, request, lambda done: done < requests and not stop.is_set(), stop)


def read_reply(sock):
    """Reads until the server closes its side; the status of the reply ("none" when there was
    none) and its body."""
    received = b""
    try:
        while True:
            chunk = sock.recv(65536)
            if not chunk:
                break
            received += chunk
    except ConnectionError:
        pass
    if not received.startswith(b"HTTP/"):
        return "none", ""
    head, _, body = received.partition(b"\n\n")
    return head.split(b" ")[1].decode("latin-1"), body.decode("latin-1")


def exchange(port, source, request, timeout):
    """Sends the request from the source address and reads the reply (read_reply)."""
    with socket.create_connection(("127.0.0.1", port), timeout=timeout, source_address=(source, 0)) as sock:
        sock.sendall(request)
        return read_reply(sock)


def leave(port, source, requests, pause, request):
    tally = Tally()
    kept = []
    stop = []
    signal.signal(signal.SIGTERM, lambda *_: stop.append(True))
    for i in range(requests):
        if i > 0:
            time.sleep(pause)
        if stop:
            break
        try:
            sock = socket.create_connection(("127.0.0.1", port), timeout=REPLY_SECONDS, source_address=(source, 0))
        except OSError:
            tally.record("error")
            continue
        kept.append(sock)
        try:
            sock.sendall(request)
            tally.record(*read_reply(sock))
        except ConnectionError:
            tally.record("none")
        except OSError:
            tally.record("error")
    tally.print()
    for sock in kept:
        sock.close()


def hangup(port, source, seconds, request):
    end = time.monotonic() + seconds
    stop = []
    signal.signal(signal.SIGTERM, lambda *_: stop.append(True))
    statuses = {}
    sent = 0
    while time.monotonic() < end and not stop:
        status = "quiet"
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=5, source_address=(source, 0)) as sock:
                sock.sendall(request)
                sent += 1
                sock.settimeout(0.05)
                try:
                    received = sock.recv(65536)
                    status = received.split(b" ")[1].decode("latin-1") if received.startswith(b"HTTP/") else "none"
                except socket.timeout:
                    pass
                except ConnectionError:
                    status = "none"
        except OSError:
            status = "error"
        statuses[status] = statuses.get(status, 0) + 1
    print(json.dumps({"sent": sent, "statuses": statuses}), flush=True)


def each(port, first_source, sources, request):
    tally = Tally()
    first = ipaddress.IPv4Address(first_source)
    for s in range(sources):
        try:
            status, body = exchange(port, str(first + s), request, REPLY_SECONDS)
        except OSError:
            status, body = "error", ""
        tally.record(status, body)
    tally.print()


def unread(port, first_source, sources, clients, seconds, request):
    raise_open_files_limit()
    poller = select.epoll()
    first = ipaddress.IPv4Address(first_source)
    counts = {"connects": 0, "closed": 0, "failed": 0}
    # descriptor -> [socket, slot, connected]
    sockets = {}
    gone = select.EPOLLRDHUP | select.EPOLLHUP | select.EPOLLERR

    def open_one(slot):
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        sock.setblocking(False)
        sock.bind((str(first + slot % sources), 0))
        if sock.connect_ex(("127.0.0.1", port)) not in (0, errno.EINPROGRESS):
            counts["failed"] += 1
            sock.close()
            return False
        poller.register(sock.fileno(), select.EPOLLOUT | select.EPOLLRDHUP)
        sockets[sock.fileno()] = [sock, slot, False]
        return True

    def close_one(fd):
        sock, slot, _ = sockets.pop(fd)
        poller.unregister(fd)
        sock.close()
        return slot

    waiting = list(range(clients))
    end = time.monotonic() + seconds
    stop = []
    signal.signal(signal.SIGTERM, lambda *_: stop.append(True))
    while time.monotonic() < end and not stop:
        # A connect that failed is tried again in the next pass.
        waiting = [slot for slot in waiting if not open_one(slot)]
        for fd, events in poller.poll(0.01 if waiting else 0.2):
            entry = sockets[fd]
            if not entry[2]:
                if events & (select.EPOLLERR | select.EPOLLHUP) or \
                        entry[0].getsockopt(socket.SOL_SOCKET, socket.SO_ERROR) != 0:
                    counts["failed"] += 1
                    waiting.append(close_one(fd))
                    continue
                entry[2] = True
                counts["connects"] += 1
                # Only its end is watched from now on: what the server sends stays unread.
                poller.modify(fd, select.EPOLLRDHUP)
                try:
                    entry[0].send(request)
                except OSError:
                    pass
                events &= ~select.EPOLLOUT
            if events & gone:
                counts["closed"] += 1
                waiting.append(close_one(fd))
    counts["open"] = sum(1 for entry in sockets.values() if entry[2])
    print(json.dumps(counts), flush=True)


def pages(port, source, seconds, pause, timeout, request):
    tally = Tally()
    took = []
    end = time.monotonic() + seconds
    stop = []
    signal.signal(signal.SIGTERM, lambda *_: stop.append(True))
    while time.monotonic() < end and not stop:
        begin = time.monotonic()
        try:
            status, body = exchange(port, source, request, timeout)
        except TimeoutError:
            status, body = "timeout", ""
        except ConnectionError:
            status, body = "none", ""
        except OSError:
            status, body = "error", ""
        # A reply slower than the timeout in all is given up as well.
        if status not in ("timeout", "none", "error") and time.monotonic() - begin > timeout:
            status, body = "timeout", ""
        tally.record(status, body)
        if status not in ("timeout", "none", "error"):
            took.append(round(time.monotonic() - begin, 3))
        time.sleep(pause)
    with tally.lock:
        print(json.dumps({"statuses": tally.statuses, "bodies": tally.bodies, "seconds": took}), flush=True)


def unescaped(text):
    return text.encode("latin-1").decode("unicode_escape").encode("latin-1")


def main():
    mode = sys.argv[1]
    if mode == "idle":
        idle(int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), int(sys.argv[5]))
    elif mode == "churn":
        request = unescaped(sys.argv[7]) if len(sys.argv) > 7 else None
        churn(int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), float(sys.argv[6]), request)
    elif mode == "flood":
        flood(int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), float(sys.argv[5]), unescaped(sys.argv[6]))
    elif mode == "calls":
        calls(int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), unescaped(sys.argv[6]))
    elif mode == "leave":
        leave(int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), float(sys.argv[5]), unescaped(sys.argv[6]))
    elif mode == "hangup":
        hangup(int(sys.argv[2]), sys.argv[3], float(sys.argv[4]), unescaped(sys.argv[5]))
    elif mode == "each":
        each(int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), unescaped(sys.argv[5]))
    elif mode == "unread":
        unread(int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), float(sys.argv[6]),
               unescaped(sys.argv[7]))
    elif mode == "pages":
        pages(int(sys.argv[2]), sys.argv[3], float(sys.argv[4]), float(sys.argv[5]), float(sys.argv[6]),
              unescaped(sys.argv[7]))
    else:
        sys.exit("crowd_client.py: unknown mode " + mode)


if __name__ == "__main__":
    main()
