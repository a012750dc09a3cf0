#!/usr/bin/python3
"""A test SMTP submission server on 127.0.0.1, started by the SmtpServer fixture.

Every accepted message becomes two files in --directory: N.eml (the data as
received, dot-unstuffed, CRLF kept) and N.json (envelope sender, recipients,
MAIL parameters, the sign-in name and mechanism). A file is renamed into place
only once complete. Prints "LISTENING <port>" when ready and stops when its
standard input closes, so it never outlives the test that started it.

Scripted refusals, for the client's error paths:
  recipient local part starting "reject"  -> 550 5.1.1
  recipient local part starting "busy"    -> 451 4.3.0
  sender local part starting "reject"     -> 553 5.7.1
  data containing "X-Test-Reject: yes"    -> 554 5.6.0

And two silences: a message with a recipient whose local part starts "hold"
is kept like any other, but its 250 never comes (the client is left waiting,
as when a program stops between the server's acceptance and its reply); one
with a recipient starting "drop" is kept too, and then the server closes the
connection instead of answering.
"""
import argparse
import asyncio
import base64
import json
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Recorder:
    def __init__(self, directory, user, password, token):
        self.directory = directory
        self.user = user.encode()
        self.password = password.encode()
        self.token = token
        self.count = 0

    # Password mechanisms (PLAIN, LOGIN) end up here.
    def __call__(self, server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login == self.user
              and auth_data.password == self.password)
        if ok:
            session.quillmere_mechanism = mechanism
            session.quillmere_login = auth_data.login.decode()
        return AuthResult(success=ok, handled=False)

    async def auth_XOAUTH2(self, server, args):
        if len(args) > 1:
            blob = args[1].encode()
        else:
            await server.push("334 ")
            blob = (await server._reader.readline()).strip()
        try:
            fields = base64.b64decode(blob, validate=True).split(b"\x01")
        except Exception:
            return AuthResult(success=False, handled=False, message="501 5.5.2 Cannot decode")
        user = fields[0][5:] if fields and fields[0].startswith(b"user=") else b""
        bearer = fields[1] if len(fields) > 1 else b""
        if user == self.user and self.token and bearer == b"auth=Bearer " + self.token.encode():
            server.session.quillmere_mechanism = "XOAUTH2"
            server.session.quillmere_login = user.decode()
            return AuthResult(success=True, handled=False, auth_data=user)
        # As the big providers do: an error challenge, then 535 after the
        # client's empty answer.
        error = base64.b64encode(b'{"status":"401","schemes":"bearer","scope":"https://mail.example/"}')
        await server.push("334 " + error.decode())
        await server._reader.readline()
        return AuthResult(success=False, handled=False, message="535 5.7.8 Username and Password not accepted")

    async def handle_MAIL(self, server, session, envelope, address, options):
        if address.split("@")[0].startswith("reject"):
            return "553 5.7.1 Sender address rejected"
        envelope.mail_from = address
        envelope.mail_options.extend(options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, options):
        local = address.split("@")[0]
        if local.startswith("reject"):
            return "550 5.1.1 <%s>: Recipient address rejected: User unknown" % address
        if local.startswith("busy"):
            return "451 4.3.0 Mailbox busy, try again later"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        data = envelope.original_content
        if b"X-Test-Reject: yes" in data:
            return "554 5.6.0 Message content rejected"
        self.count += 1
        stem = os.path.join(self.directory, str(self.count))
        with open(stem + ".eml.part", "wb") as f:
            f.write(data)
        os.rename(stem + ".eml.part", stem + ".eml")
        envelope_json = {
            "mailFrom": envelope.mail_from,
            "rcptTos": envelope.rcpt_tos,
            "mailOptions": envelope.mail_options,
            "login": getattr(session, "quillmere_login", ""),
            "mechanism": getattr(session, "quillmere_mechanism", ""),
            "tls": session.ssl is not None or server.transport.get_extra_info("sslcontext") is not None,
        }
        with open(stem + ".json.part", "w") as f:
            json.dump(envelope_json, f)
        os.rename(stem + ".json.part", stem + ".json")
        if any(address.split("@")[0].startswith("hold") for address in envelope.rcpt_tos):
            await asyncio.sleep(24 * 3600)
        if any(address.split("@")[0].startswith("drop") for address in envelope.rcpt_tos):
            server.transport.close()
            await asyncio.sleep(24 * 3600)
        return "250 2.0.0 Ok: queued as %d" % self.count


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--directory", required=True)
    parser.add_argument("--mode", choices=["starttls", "tls", "plain"], default="starttls")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    parser.add_argument("--token", default="")
    parser.add_argument("--exclude-mechanism", action="append", default=[])
    parser.add_argument("--size-limit", type=int, default=64 * 1024 * 1024)
    args = parser.parse_args()

    context = None
    if args.mode != "plain":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)

    recorder = Recorder(args.directory, args.user, args.password, args.token)

    def factory():
        return SMTP(
            recorder,
            hostname="smtp.test",
            tls_context=context if args.mode == "starttls" else None,
            require_starttls=args.mode == "starttls",
            # Implicit TLS is encrypted from the start, and plain mode tests
            # sign-in without TLS on purpose.
            auth_require_tls=args.mode == "starttls",
            authenticator=recorder,
            auth_exclude_mechanism=args.exclude_mechanism,
            data_size_limit=args.size_limit,
            enable_SMTPUTF8=True,
            timeout=60,
        )

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(loop.create_server(
        factory, "127.0.0.1", 0, ssl=context if args.mode == "tls" else None))
    port = server.sockets[0].getsockname()[1]

    def stdin_closed():
        if not os.read(sys.stdin.fileno(), 4096):
            loop.stop()

    loop.add_reader(sys.stdin.fileno(), stdin_closed)
    print("LISTENING %d" % port, flush=True)
    try:
        loop.run_forever()
    finally:
        server.close()


if __name__ == "__main__":
    main()
