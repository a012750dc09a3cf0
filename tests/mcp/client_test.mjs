// Drives `quillmere --mcp` with the official MCP TypeScript client over a
// fixture mailbox and compares every text the tools answer with.
// Usage: node client_test.mjs QUILLMERE_EXECUTABLE MCP_FIXTURE_EXECUTABLE
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

let Client, StdioClientTransport;
try {
  ({ Client } = await import("@modelcontextprotocol/sdk/client/index.js"));
  ({ StdioClientTransport } = await import("@modelcontextprotocol/sdk/client/stdio.js"));
} catch (error) {
  console.error("The MCP SDK is not installed: run scripts/setup.sh (npm ci in tests/mcp).\n" + error);
  process.exit(1);
}

const [server, fixture] = process.argv.slice(2);
const home = mkdtempSync(join(tmpdir(), "quillmere-sdk-"));
let failures = 0;
let passes = 0;

function check(name, body) {
  try {
    body();
    passes++;
  } catch (error) {
    failures++;
    console.error(`FAIL ${name}\n${error.message}\n`);
  }
}

// ICU writes a narrow no-break space before AM/PM; Node's Intl may not.
const spaces = (text) => text.replaceAll("\u202f", " ");
const longDate = (seconds) =>
  new Intl.DateTimeFormat("en-US", { dateStyle: "long", timeStyle: "short", timeZone: "UTC" }).format(seconds * 1000);
const mediumDate = (seconds) =>
  new Intl.DateTimeFormat("en-US", { dateStyle: "medium", timeStyle: "short", timeZone: "UTC" }).format(seconds * 1000);

try {
  const { waitingDate } = JSON.parse(execFileSync(fixture, [home], { encoding: "utf8" }));

  // The sparse environment agents start servers with.
  const transport = new StdioClientTransport({
    command: server,
    args: ["--mcp"],
    env: { HOME: home, PATH: "/usr/bin:/bin", USER: "agent", LANG: "en_US.UTF-8", TZ: "UTC" },
    stderr: "pipe",
  });
  let serverErrors = "";
  transport.stderr?.on("data", (chunk) => (serverErrors += chunk));
  const client = new Client({ name: "quillmere-tests", version: "1.0.0" });
  await client.connect(transport);

  check("server info", () => {
    assert.equal(client.getServerVersion().name, "quillmere");
    assert.match(client.getInstructions(), /^Read-only access to the user's email in Quillmere\./);
  });

  const { tools } = await client.listTools();
  check("tool list", () => {
    assert.deepEqual(tools.map((tool) => tool.name), ["search_mail", "list_unread", "list_waiting", "read_thread"]);
    assert.deepEqual(tools[0].inputSchema.required, ["query"]);
    assert.deepEqual(tools[3].inputSchema.required, ["id"]);
    assert.equal(tools[1].inputSchema.properties.people_only.type, "boolean");
  });

  const call = async (name, args) => {
    const result = await client.callTool({ name, arguments: args });
    assert.equal(result.content.length, 1);
    assert.equal(result.content[0].type, "text");
    return { text: spaces(result.content[0].text), isError: result.isError };
  };

  const EXPECTED = await import("./expected_texts.mjs");
  const cases = EXPECTED.cases({ waitingDate, longDate, mediumDate });
  for (const c of cases) {
    const actual = await call(c.tool, c.arguments);
    check(`${c.tool} ${JSON.stringify(c.arguments)}`, () => {
      assert.equal(actual.isError, c.isError);
      if (c.text !== undefined) assert.equal(actual.text, c.text);
      if (c.check) c.check(actual.text);
    });
  }

  await client.close();
  check("no output on standard error", () => assert.equal(serverErrors, ""));
} catch (error) {
  failures++;
  console.error(error);
} finally {
  rmSync(home, { recursive: true, force: true });
}

console.log(`${passes} passed, ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
