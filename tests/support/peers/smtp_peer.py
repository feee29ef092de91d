"""The SMTP peer: aiosmtpd on 127.0.0.1, plain, with STARTTLS or with implicit TLS, optionally
asking for a login, and refusing chosen receivers with 550.

aiosmtpd's Controller cannot listen on port 0, so the server is served through the event loop's
create_server. Every message is saved as <n>.eml (the bytes as received) in --messages and
recorded with its parsed parts. Record lines:
  {"event": "mail", "from", "tls"}                              each MAIL FROM
  {"event": "auth", "user", "password", "tls", "success"}       each login attempt
  {"event": "message", "file", "from", "to", "tls", "user", "subject", "headers": [[name, value]],
   "parts": [{"content_type", "charset", "filename", "payload_base64"}]}
"""

import asyncio
import base64
import email
import email.header
import email.policy
import itertools
import os

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

import peer_common


def is_tls(server):
    transport = server.transport
    return server._tls_protocol is not None or (
        transport is not None and transport.get_extra_info("ssl_object") is not None)


def text(value):
    return value.decode("utf-8", "replace") if isinstance(value, bytes) else value


def decoded_subject(message):
    raw = message.get("Subject", "")
    return str(email.header.make_header(email.header.decode_header(raw)))


def parts_of(message):
    result = []
    for part in message.walk():
        if part.is_multipart():
            continue
        payload = part.get_payload(decode=True) or b""
        result.append({
            "content_type": part.get_content_type(),
            "charset": part.get_content_charset() or "",
            "filename": part.get_filename() or "",
            "payload_base64": base64.b64encode(payload).decode("ascii"),
        })
    return result


class Handler:
    def __init__(self, recorder, messages, refused):
        self._recorder = recorder
        self._messages = messages
        self._refused = refused
        self._numbers = itertools.count(1)

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        self._recorder.write({"event": "mail", "from": address, "tls": is_tls(server)})
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower() in self._refused:
            return "550 5.1.1 <%s>: Recipient address rejected" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        content = envelope.original_content
        path = os.path.join(self._messages, "%d.eml" % next(self._numbers))
        with open(path, "wb") as out:
            out.write(content)
        message = email.message_from_bytes(content, policy=email.policy.compat32)
        auth = getattr(session, "auth_data", None)
        self._recorder.write({
            "event": "message",
            "file": path,
            "from": envelope.mail_from,
            "to": envelope.rcpt_tos,
            "tls": is_tls(server),
            "user": text(auth.login) if isinstance(auth, LoginPassword) else "",
            "subject": decoded_subject(message),
            "headers": [[name, str(value)] for name, value in message.items()],
            "parts": parts_of(message),
        })
        return "250 2.0.0 Message accepted"


def make_authenticator(recorder, user, password):
    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = False
        login = secret = ""
        if isinstance(auth_data, LoginPassword):
            login, secret = text(auth_data.login), text(auth_data.password)
            ok = login == user and secret == password
        recorder.write({"event": "auth", "user": login, "password": secret, "tls": is_tls(server), "success": ok})
        return AuthResult(success=ok, handled=False, auth_data=auth_data)
    return authenticate


def main():
    parser = peer_common.argument_parser("SMTP peer")
    parser.add_argument("--messages", required=True, help="folder that receives every message as <n>.eml")
    parser.add_argument("--tls-mode", choices=["none", "starttls", "implicit"], default="none")
    parser.add_argument("--user", help="with --password: the login the peer asks for")
    parser.add_argument("--password", default="")
    parser.add_argument("--refuse", action="append", default=[], help="a receiver answered with 550")
    args = parser.parse_args()

    recorder = peer_common.Recorder(args.record)
    handler = Handler(recorder, args.messages, {address.lower() for address in args.refuse})
    context = None
    if args.tls_mode != "none":
        context = peer_common.server_tls_context(args.cert, args.key)
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)

    def factory():
        return SMTP(
            handler,
            hostname="peer.test",
            tls_context=context if args.tls_mode == "starttls" else None,
            authenticator=make_authenticator(recorder, args.user, args.password) if args.user else None,
            auth_required=bool(args.user),
            # A login must travel encrypted where the peer speaks TLS; aiosmtpd only knows STARTTLS
            # as encryption, so implicit TLS and plain peers let it through.
            auth_require_tls=args.tls_mode == "starttls",
            loop=loop,
        )

    server = loop.run_until_complete(loop.create_server(
        factory, host="127.0.0.1", port=0, ssl=context if args.tls_mode == "implicit" else None))
    peer_common.announce(server.sockets[0].getsockname()[1])
    loop.run_forever()


if __name__ == "__main__":
    main()
