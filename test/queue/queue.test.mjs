// klrx bulk --queue and klrx worker with a Redis server of the test's own: whatever is killed, cut off or replaced in the middle,
// the output is byte for byte that of klrx bulk without a queue.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { once } from 'node:events';
import { copyFileSync, existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { before, test } from 'node:test';
import { setTimeout as delay } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';
import { Redis } from 'ioredis';
import { COMMANDS } from '../../tools/commands/run.mjs';
import { addon } from '../support/addon.mjs';
import { enter, klrx } from '../support/klrx.mjs';
import { sampleTitles, sealSample } from '../support/sample.mjs';

const tool = fileURLToPath(new URL('../../tools/klrx.mjs', import.meta.url));
const server = process.env.CORVENDA_TEST_REDIS || 'redis-server';
const missing = spawnSync(server, ['--version']).status === 0 ? false : 'needs redis-server: Debian calls its package redis-server';
const TITLES = 30000;
const CHUNK = 100;
let pack;
let expected;

before(async () => {
  if (missing) return;
  pack = sealSample();
  enter({});
  const sample = sampleTitles();
  writeFileSync('t.jsonl', Array.from({ length: TITLES }, (_, id) => `${JSON.stringify({ id, ...sample[id % sample.length] })}\n`).join(''));
  mkdirSync('packs');
  copyFileSync(pack, 'packs/sealed.klrx');
  assert.equal((await klrx(`bulk ${pack} t.jsonl --out expected`, addon))[0], 0);
  expected = readFileSync('expected', 'utf8');
});

/** A server with a folder of its own, and how it is asked, stopped and started anew on the same port. */
async function startRedis(options = ['--save', '', '--appendonly', 'no']) {
  const probe = createServer().listen(0, '127.0.0.1');
  await once(probe, 'listening');
  const { port } = /** @type {any} */ (probe.address());
  await new Promise((done) => probe.close(done));
  const folder = `redis-${port}`;
  mkdirSync(folder);
  let child;
  const start = async () => {
    child = spawn(server, ['--port', String(port), '--bind', '127.0.0.1', '--dir', folder, ...options], { stdio: ['ignore', 'pipe', 'inherit'] });
    for await (const text of child.stdout) if (String(text).includes('Ready to accept connections')) break;
  };
  await start();
  const client = new Redis(port, { lazyConnect: true, maxRetriesPerRequest: null });
  client.on('error', () => {});
  return {
    url: `redis://127.0.0.1:${port}`,
    client,
    restart: async () => {
      child.kill('SIGKILL');
      await once(child, 'exit');
      await start();
    },
    stop: async () => {
      client.disconnect();
      if (child.exitCode !== null || child.signalCode !== null) return;
      child.kill('SIGKILL');
      await once(child, 'exit');
    },
  };
}

/** A process of klrx; `said` grows, `ended` gives how it ended. */
function start(line) {
  const child = spawn(process.execPath, [tool, ...line.split(' ')]);
  const process_ = { said: '', kill: (signal) => child.kill(signal), ended: once(child, 'close') };
  for (const stream of [child.stdout, child.stderr]) stream.on('data', (text) => { process_.said += text; });
  return process_;
}

const parts = () => (existsSync('o.parts') ? readdirSync('o.parts').filter((name) => name.startsWith('part-')).length : 0);

async function until(condition, what) {
  for (let tries = 0; !await condition(); tries += 1) {
    assert.ok(tries < 1000, `waited for ${what()}`);
    await delay(20);
  }
}

/**
 * A run with two workers, and what is done to it once some parts are there. The run has to end well, and leave nothing
 * behind on the server.
 */
async function survive({ redis, workers = ['', ''], lease = 1, act, output = expected }) {
  rmSync('o', { force: true });
  const own = redis ?? await startRedis();
  const line = `bulk ${pack} t.jsonl --out o --chunk ${CHUNK} --queue ${own.url} --ahead 50`;
  const started = workers.map((options) => start(`worker --queue ${own.url} --packs packs --jobs 1 --lease ${lease}${options}`));
  const run = { bulk: start(line), workers: started, redis: own, again: () => { run.bulk = start(line); } };
  try {
    await until(() => parts() >= 20, () => 'parts');
    await act(run);
    const [status] = await run.bulk.ended;
    assert.equal(status, 0, run.bulk.said);
    assert.ok(readFileSync('o', 'utf8') === output, 'the output is another than without a queue');
    assert.ok(!existsSync('o.parts'));
    let left;
    await until(async () => (left = await own.client.keys('*')).length === 0, () => `an empty server, without ${left}`); // one goes by itself
    return run;
  } finally {
    for (const each of [...started, run.bulk]) each.kill('SIGTERM');
    await Promise.all(started.map((each) => each.ended));
    await own.stop();
  }
}

const answeredBy = ({ said }) => Number(/(\d+) chunks? answered\n$/.exec(said)?.[1]);

test('a worker is killed: the other does its jobs', { skip: missing }, async () => {
  const { workers } = await survive({ act: (run) => run.workers[0].kill('SIGKILL') });
  assert.equal((await workers[0].ended)[1], 'SIGKILL');
});

test('the run is killed and started again: no chunk is done twice', { skip: missing }, async () => {
  const { bulk, workers } = await survive({ lease: 30, act: async (run) => {
    run.bulk.kill('SIGKILL');
    assert.equal((await run.bulk.ended)[1], 'SIGKILL');
    assert.ok(!existsSync('o'));
    run.again();
  } });
  assert.match(bulk.said, /^klrx: o\.parts: going on after \d+ parts\n/);
  assert.equal(answeredBy(workers[0]) + answeredBy(workers[1]), TITLES / CHUNK);
});

test('all connections are cut', { skip: missing }, async () => {
  const { bulk } = await survive({ act: ({ redis }) => redis.client.client('KILL', 'TYPE', 'normal', 'SKIPME', 'yes') });
  assert.match(bulk.said, /the connection is lost.*; it is tried again\n(.*\n)*klrx: warning: redis:\/\/127\.0\.0\.1:\d+: connected again\n/);
});

for (const [kept, options] of [['has kept its data', ['--save', '', '--appendonly', 'yes']], ['has lost its data']]) {
  test(`the server is killed and started again, and ${kept}`, { skip: missing }, async () => {
    await survive({ redis: await startRedis(options), act: ({ redis }) => redis.restart() });
  });
}

test('everything is killed and started again', { skip: missing }, async () => {
  await survive({ act: async (run) => {
    for (const each of [run.bulk, ...run.workers]) each.kill('SIGKILL');
    await Promise.all([run.bulk.ended, run.redis.restart()]);
    run.workers.push(start(`worker --queue ${run.redis.url} --packs packs`));
    run.again();
    await run.bulk.ended;
    run.workers.at(-1).kill('SIGTERM');
  } });
});

test('a worker without the pack, or with another of that name, says so and takes no job', { skip: missing }, async () => {
  mkdirSync('none');
  mkdirSync('others');
  writeFileSync('food.json', '{"categories":[{"key":"food","zh":["火锅"]}]}');
  await klrx('build food.json --out others/sealed.klrx');
  const { bulk, workers } = await survive({ workers: ['', ' --packs none', ' --packs others'], act: async ({ bulk: { said }, workers: all }) => {
    await until(() => all[1].said.includes('no part') && all[2].said.includes('no part'), () => `refusals ${said}`);
  } });
  const digest = '[0-9a-f]{16}…';
  for (const reason of ['none.sealed\\.klrx: cannot be read: no such file or directory',
    `others.sealed\\.klrx: its SHA-256 is ${digest}, and the run is about ${digest}`]) {
    assert.match(workers.map(({ said }) => said).join(''), new RegExp(`warning: run [0-9a-f]{16}: no part is taken: ${reason}\n`));
    assert.match(bulk.said, new RegExp(`warning: worker \\S+:\\d+ takes no part: ${reason}\n`));
  }
  assert.deepEqual(workers.map(answeredBy), [TITLES / CHUNK, 0, 0]);
});

test('the pack of a worker is replaced: it leaves, and the other goes on', { skip: missing }, async () => {
  mkdirSync('replaced');
  copyFileSync(pack, 'replaced/sealed.klrx');
  const { workers } = await survive({ workers: ['', ' --packs replaced'], act: () => copyFileSync('others/sealed.klrx', 'replaced/sealed.klrx') });
  assert.match(workers[1].said, /no part is taken: replaced.sealed\.klrx: its SHA-256 is/);
});

/** A worker in this process, until `stop`. */
function workHere(line, io = {}) {
  let stop;
  const stopped = new Promise((resolve) => { stop = resolve; });
  const ended = klrx(line, addon, { untilStopped: () => stopped, ...io });
  return { stop: async () => { stop(); return await ended; } };
}

test('the examples of --help, with a password and a database', { skip: missing }, async () => {
  const redis = await startRedis(['--save', '', '--requirepass', 'se#cret']);
  mkdirSync('example/packs', { recursive: true });
  copyFileSync(pack, 'example/mine.klrx');
  copyFileSync(pack, 'example/packs/mine.klrx');
  writeFileSync('example/titles.jsonl', '{"raw":"火锅","id":1}\n');
  process.chdir('example');
  const said = [];
  try {
    const lines = Object.values(COMMANDS).flatMap(({ examples }) => examples.map(([, line]) => line)).filter((line) => line.includes('redis:'));
    const place = redis.url.slice('redis://'.length);
    const lineAt = (address) => (line) => line.replace('redis://localhost', address).replace(/^klrx /, '');
    const [bulk, worker] = lines.map(lineAt(`redis://:se%23cret@${place}/1`));
    assert.deepEqual([lines.length, bulk.split(' ')[0], worker.split(' ')[0]], [2, 'bulk', 'worker']);
    const working = workHere(worker);
    said.push(await klrx(bulk, addon), await working.stop());
    assert.deepEqual(said.map(([status]) => status), [0, 0], String(said));
    assert.match(said[1].join('\n'), new RegExp(`\n1 chunk answered\n\nklrx: worker \\S+ at redis://${place}/1 with \\d+ threads?; Ctrl\\+C ends it\n`));
    for (const [address, reason] of [[`redis://x:wr0ng@${place}`, 'WRONGPASS'], [`redis://${place}`, 'NOAUTH'], ['redis://u:wr0ng@127.0.0.1:1', 'connect ECONNREFUSED']]) {
      const [status, , err] = await klrx(`${lineAt(address)(lines[0])} --force`, addon);
      assert.deepEqual([status, err.startsWith(`klrx: ${address.replace(/\/\/.*@/, '//')}: cannot be reached: ${reason}`)], [1, true], err);
      said.push(err);
    }
    assert.doesNotMatch(String(said), /se#cret|se%23cret|wr0ng/);
  } finally {
    process.chdir('..');
    await redis.stop();
  }
});

test('the commands of docs/scale.md', { skip: missing }, async () => {
  const redis = await startRedis();
  mkdirSync('document/packs', { recursive: true });
  copyFileSync(pack, 'document/mine.klrx');
  copyFileSync(pack, 'document/packs/mine.klrx');
  copyFileSync('t.jsonl', 'document/titles.jsonl');
  process.chdir('document');
  try {
    const page = readFileSync(new URL('../../docs/scale.md', import.meta.url), 'utf8');
    const lines = Array.from(page.matchAll(/^npx klrx (.*)$/gm), ([, line]) => line.replace('redis://queue.example:6379', redis.url));
    assert.deepEqual(lines.map((line) => line.split(' ')[0]), ['bulk', 'worker', 'bulk']);
    const working = workHere(lines[1]);
    for (const line of [lines[0], lines[2]]) {
      assert.equal((await klrx(line, addon))[0], 0, line);
      assert.ok(readFileSync('answers.jsonl', 'utf8') === expected, line);
      rmSync('answers.jsonl');
    }
    assert.equal((await working.stop())[0], 0);
  } finally {
    process.chdir('..');
    await redis.stop();
  }
});

test('a chunk that no worker can do ends the run, and is tried again by the next one', { skip: missing }, async () => {
  const redis = await startRedis();
  writeFileSync('boom.txt', 'a\nb\nboom\nd\n');
  const throwing = `import { addon } from ${JSON.stringify(new URL('../support/addon.mjs', import.meta.url).href)};
    const resolveSceneIntentBatch = (options) => {
      if (options.cases.some(({ raw }) => raw === 'boom')) throw new Error('boom\\x1b[2J');
      return addon.resolveSceneIntentBatch(options);
    };
    export default { ...addon, resolveSceneIntentBatch };`;
  const bulk = `bulk ${pack} boom.txt --out boom --chunk 1 --queue ${redis.url}`;
  const worker = `worker --queue ${redis.url} --packs packs --jobs 1`;
  try {
    const failing = workHere(worker, { addonUrl: `data:text/javascript,${encodeURIComponent(throwing)}` });
    const [status, , err] = await klrx(bulk, addon);
    await failing.stop();
    assert.deepEqual([status, err.replace(/ packs.*boom/, ' boom')], [1, 'klrx: the chunk from line 3 was given up: boom\ufffd[2J\n'
      + 'klrx: hint: the parts stay; the same command goes on after them\n']);
    const mended = workHere(worker);
    const again = await klrx(bulk, addon);
    await mended.stop();
    assert.deepEqual([again[0], again[2].split('\n')[0]], [0, 'klrx: boom.parts: going on after 3 parts']);
    assert.equal(readFileSync('boom', 'utf8'), (await klrx(`try ${pack} boom.txt --jsonl`, addon))[1]);
  } finally {
    await redis.stop();
  }
});
