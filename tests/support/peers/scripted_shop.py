"""The scripted shop: an HTTP/1.1 server (HTTPS with --cert and --key) on 127.0.0.1 that answers
request n with step n of a JSON script and records every request it read.

A step is an object; every member is optional:
  status, reason      the status line's code and reason phrase (200, "OK")
  body / body_base64  the answer's body as text (sent as UTF-8) or as base64 bytes
  headers             extra header lines, {"Content-Type": "text/xml; charset=ISO-8859-1"}
  delay               seconds to wait before answering
  auth                {"user": u, "password": p}: a request without these Basic credentials gets a
                      401 challenge, which does not use up the step
  close               "without_answer": read the whole request, then close in order, unanswered;
                      "abort": read only the request head, then reset the connection
Requests beyond the script get its last step. Each request read becomes one record line:
  {"step", "method", "path", "version", "headers" (names in lower case), "body_base64",
   "challenged", "answered", "arrived_ms"}
("answered" false for a request at whose arrival the shop killed the program: it got no answer;
"arrived_ms" the wall clock in ms since the epoch once the request was read, before its answer).

With --orders-folder DIR the shop also offers orders, as a shop's order export does: a request
whose path is --orders-path (default "/orders") with "from=N" in its query is answered, without a
step of the script (its record's "step" is -1), with the orders of DIR numbered above N (all of
them for an empty or missing N): each a file "<number>.xml" holding one order's element, put
together in the order of their numbers as
  <?xml version="1.0" encoding="windows-1252"?>\r\n<OLOrders><Version1.1/>...</OLOrders>
and an empty body where none is above N. The test adds files between the requests.

With --kill-plan FILE the shop kills the program under test at a request (peer_common.KillPlan;
the events are {"method", "path"}, the path with its query): "arrival" once the request was read,
before it is answered (the connection is closed unanswered), "answered" once its answer went out.
"""

import base64
import http.server
import json
import os
import socket
import struct
import threading
import time
import urllib.parse

import peer_common


class Script:
    def __init__(self, steps):
        self._steps = steps or [{}]
        self._next = 0
        self._lock = threading.Lock()

    def peek(self):
        with self._lock:
            index = min(self._next, len(self._steps) - 1)
            return index, self._steps[index]

    def advance(self):
        with self._lock:
            self._next += 1


def expected_authorization(auth):
    token = ("%s:%s" % (auth.get("user", ""), auth.get("password", ""))).encode("utf-8")
    return "Basic " + base64.b64encode(token).decode("ascii")


def offered_orders(folder, query):
    """The answer of the order export: the orders of the folder numbered above the query's "from"."""
    values = urllib.parse.parse_qs(query, keep_blank_values=True).get("from", [""])
    after = int(values[0]) if values[0].strip().isdigit() else 0
    numbers = sorted(int(name[:-4]) for name in os.listdir(folder) if name.endswith(".xml") and name[:-4].isdigit())
    chosen = [number for number in numbers if number > after]
    if not chosen:
        return b""
    body = b'<?xml version="1.0" encoding="windows-1252"?>\r\n<OLOrders><Version1.1/>'
    for number in chosen:
        with open(os.path.join(folder, "%d.xml" % number), "rb") as source:
            body += source.read()
    return body + b"</OLOrders>"


def make_handler(script, recorder, kills, orders_folder, orders_path):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, format, *args):  # the record is the log
            pass

        def handle_one_request(self):
            try:
                super().handle_one_request()
            except (BrokenPipeError, ConnectionResetError):
                self.close_connection = True

        def do_GET(self):
            self.serve()

        def do_POST(self):
            self.serve()

        def read_body(self):
            length = int(self.headers.get("Content-Length") or 0)
            return self.rfile.read(length) if length > 0 else b""

        def record(self, index, body, challenged, answered=True):
            # Read before the answer goes out: what the client does on the answer comes later.
            arrived_ms = int(time.time() * 1000)
            recorder.write({
                "step": index,
                "method": self.command,
                "path": self.path,
                "version": self.request_version,
                "headers": {name.lower(): value for name, value in self.headers.items()},
                "body_base64": base64.b64encode(body).decode("ascii"),
                "challenged": challenged,
                "answered": answered,
                "arrived_ms": arrived_ms,
            })

        def close_unanswered(self):
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

        def arrived(self, index, body):
            """Records the request: the kill plan it is the event of, the event, and whether the
            program was killed at its arrival (the request then stays unanswered)."""
            event = {"method": self.command, "path": self.path}
            plan = kills.arrived(event)
            at_arrival = plan is not None and plan.get("moment") == "arrival"
            self.record(index, body, False, not at_arrival)
            if at_arrival:
                kills.kill(plan, event, "arrival")
                self.close_unanswered()
            return plan, event, at_arrival

        def serve_orders(self):
            body = self.read_body()
            plan, event, killed = self.arrived(-1, body)
            if killed:
                return
            query = self.path.partition("?")[2]
            self.answer(200, "OK", offered_orders(orders_folder, query),
                        {"Content-Type": "text/xml; charset=windows-1252"})
            kills.kill(plan, event, "answered")

        def answer(self, status, reason, body, headers):
            self.send_response_only(status, reason)
            for name, value in headers.items():
                self.send_header(name, value)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            self.wfile.flush()

        def serve(self):
            if orders_folder and self.path.partition("?")[0] == orders_path:
                self.serve_orders()
                return
            index, step = script.peek()
            close = step.get("close")
            if close == "abort":
                self.record(index, b"", False)
                script.advance()
                # Linger 0: the close resets the connection instead of ending it in order.
                # The socket closes only once its file objects are closed as well.
                self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                self.rfile.close()
                self.wfile.close()
                self.connection.close()
                self.close_connection = True
                return
            body = self.read_body()
            auth = step.get("auth")
            if auth is not None and self.headers.get("Authorization") != expected_authorization(auth):
                self.record(index, body, True)
                self.answer(401, "Unauthorized", b"unauthorized",
                            {"WWW-Authenticate": 'Basic realm="shop"', "Content-Type": "text/plain"})
                return
            plan, event, killed = self.arrived(index, body)
            script.advance()
            if killed:
                return
            if step.get("delay"):
                time.sleep(float(step["delay"]))
            if close == "without_answer":
                self.close_connection = True
                return
            if "body_base64" in step:
                payload = base64.b64decode(step["body_base64"])
            else:
                payload = step.get("body", "").encode("utf-8")
            self.answer(int(step.get("status", 200)), step.get("reason", "OK"), payload, step.get("headers", {}))
            kills.kill(plan, event, "answered")

    return Handler


def main():
    parser = peer_common.argument_parser("scripted shop")
    parser.add_argument("--script", required=True, help="JSON file with the list of steps")
    parser.add_argument("--orders-folder", help="folder of the orders the shop offers, one file per order")
    parser.add_argument("--orders-path", default="/orders", help="the path of the order export")
    args = parser.parse_args()
    with open(args.script, "r", encoding="utf-8") as source:
        script = Script(json.load(source))
    recorder = peer_common.Recorder(args.record)
    kills = peer_common.KillPlan(args.kill_plan, recorder)
    handler = make_handler(script, recorder, kills, args.orders_folder, args.orders_path)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    if args.cert and args.key:
        context = peer_common.server_tls_context(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    peer_common.announce(server.server_address[1])
    server.serve_forever()


if __name__ == "__main__":
    main()
