/*
 * Builds two self-contained HTML pages as strings, one that times calls between the page and its
 * native host and one that only times start-up. After the load event the main script picks a set
 * of transports: the engine's if its internals object exists, otherwise the wire or bare set, as
 * WIRE says. The sets share function names, so the same measuring code runs over each. `prepare`
 * has to finish before the measures, because there the engine set captures its invoke key and
 * registers its event listener. An exception during the run ends it, and the last report then
 * carries `error` beside the results gathered so far.
 */
#include "bench/bench_page.h"

namespace corvel_bench {
namespace {

// Every transport answers one echo call and returns a promise of its answer.
constexpr const char* kScript = R"JS(
const firstScript = Date.now();
const report = (o) => fetch('/report', {method: 'POST', body: JSON.stringify(o)});
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// Tells the driver that a phase starts or ends and waits until it has read or reset memory,
// which it shows by serving the phase's name at /phase.
async function phase(name) {
  await report({kind: name});
  for (let polls = 0; polls < 6000; polls++) {
    const r = await fetch('/phase?' + name + polls, {cache: 'no-store'});
    if ((await r.text()) === name) return;
    await sleep(10);
  }
  throw new Error('the driver never acknowledged the phase ' + name);
}
const KIB = {data: 'x'.repeat(1024)};

async function sequential(call) {
  for (let i = 0; i < WARMUP; i++) await call();
  const start = performance.now();
  for (let i = 0; i < CALLS; i++) await call();
  return (performance.now() - start) / CALLS;
}

// The median of several bursts: one burst alone swings with whatever else the machine does.
async function concurrent(call, n = CALLS) {
  const times = [];
  for (let burst = 0; burst < BURSTS; burst++) {
    const start = performance.now();
    await Promise.all(Array.from({length: n}, () => call()));
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  return times[times.length >> 1];
}

// Mean of `BIG_REPS` calls after one unmeasured call; each answer is checked.
async function large(call, check) {
  check(await call());
  const start = performance.now();
  for (let i = 0; i < BIG_REPS; i++) check(await call());
  return (performance.now() - start) / BIG_REPS;
}

function expect(condition, what) {
  if (!condition) throw new Error('unexpected answer: ' + what);
}
const checkBytes = (b) => expect(b instanceof ArrayBuffer && b.byteLength === BIG_BYTES, 'raw result');
const checkJson = (v) => expect(v && typeof v.data === 'string' && v.data.length === BIG_BYTES, 'JSON result');

// Events counted by one listener; `emit` starts the native side sending EVENTS of them.
function eventCounter(emit) {
  let waiting = null;
  let failing = null;
  let seen = 0;
  const received = (payload) => {
    if (!payload || payload.seq !== seen) return failing(new Error('event ' + seen + ' arrived as ' + JSON.stringify(payload)));
    if (++seen === EVENTS) waiting();
  };
  const run = () => new Promise((resolve, reject) => {
    seen = 0;
    waiting = resolve;
    failing = reject;
    emit().catch(reject);
  });
  return {received, run: () => large(run, () => {})};
}

function bareTransports() {
  const pending = new Map();
  let next = 0;
  window.__benchAnswer = (m) => {
    const done = pending.get(m.id);
    pending.delete(m.id);
    done(m);
  };
  const post = (path, body) => fetch('bench://localhost/' + path, {method: 'POST',
      headers: {'Content-Type': 'application/json'}, body: JSON.stringify(body)});
  // Native code answers a large JSON request by having the page fetch it, as a channel does.
  window.__benchFetchBig = (id, size) => post('big', {size}).then((r) => r.json()).then((v) => {
    const done = pending.get(id);
    pending.delete(id);
    done(v);
  });
  const events = eventCounter(async () => window.webkit.messageHandlers.benchEvents.postMessage(String(EVENTS)));
  window.__benchEvent = events.received;
  const message = (payload) => new Promise((resolve) => {
    const id = next++;
    pending.set(id, resolve);
    window.webkit.messageHandlers.bench.postMessage(JSON.stringify({id, payload}));
  });
  return {
    prepare: async () => {},
    fetch: (payload = {}) => post('echo', payload).then((r) => r.json()),
    fetchDirect: (payload = {}) => post('echo', payload).then((r) => r.json()),
    message: (payload = {}) => message(payload),
    bigRaw: () => post('bytes', {size: BIG_BYTES}).then((r) => r.arrayBuffer()),
    bigJson: () => new Promise((resolve) => {
      const id = next++;
      pending.set(id, resolve);
      window.webkit.messageHandlers.benchBig.postMessage(JSON.stringify({id, size: BIG_BYTES}));
    }),
    events: events.run,
    stats: () => fetch('bench://localhost/stats').then((r) => r.json()),
  };
}

// The bare program built to speak the engine's call format: the page sends what the bridge
// sends and reads what it reads, with the same ids, headers and message members, but none of
// the bridge's own bookkeeping. Large results and events are the bare program's own.
function wireTransports() {
  const bare = bareTransports();
  const pending = new Map();
  let next = 1;
  window.__benchAnswer = (id, value) => {
    const done = pending.get(id);
    pending.delete(id);
    done(value);
  };
  const call = (payload = {}) => {
    const id = next;
    next += 2;
    return fetch('bench://localhost/echo', {method: 'POST', body: JSON.stringify(payload),
        headers: {'Content-Type': 'application/json', 'Corvel-Callback': String(id), 'Corvel-Error': String(id + 1),
                  'Corvel-Invoke-Key': WIRE_KEY}}).then((r) => {
      if (r.headers.get('Corvel-Response') !== 'ok') throw new Error('the call was refused');
      return r.headers.get('content-type') === 'application/json' ? r.json() : r.text();
    });
  };
  const message = (payload = {}) => new Promise((resolve) => {
    const id = next;
    next += 2;
    pending.set(id, resolve);
    window.webkit.messageHandlers.bench.postMessage(JSON.stringify({cmd: 'plugin:test|echo', callback: id,
        error: id + 1, payload, options: {}, __CORVEL_INVOKE_KEY__: WIRE_KEY}));
  });
  return {...bare, fetch: call, fetchDirect: call, message};
}

// Transport B is spoken by hand, as the bridge would after a failed scheme fetch, with the
// invoke key taken from the first scheme request.
function engineTransports() {
  const I = window.__CORVEL_INTERNALS__;
  const realFetch = window.fetch;
  let key = null;
  window.fetch = (url, init) => {
    if (String(url).startsWith('ipc:')) key = new Headers(init.headers).get('Corvel-Invoke-Key') || key;
    return realFetch(url, init);
  };
  const message = (cmd, payload) => new Promise((resolve, reject) => {
    let error = 0;
    const callback = I.transformCallback((v) => { I.unregisterCallback(error); resolve(v); }, true);
    error = I.transformCallback((e) => { I.unregisterCallback(callback); reject(e); }, true);
    window.ipc.postMessage(JSON.stringify({cmd, callback, error, payload, options: {}, __CORVEL_INVOKE_KEY__: key}));
  });
  const events = eventCounter(() => I.invoke('plugin:test|emit_many', {count: EVENTS, event: 'bench-event'}));
  return {
    prepare: async () => {
      await I.invoke('plugin:test|echo', {});
      window.fetch = realFetch;
      if (!key) throw new Error('the bridge sent no invoke key');
      await I.invoke('plugin:event|listen', {event: 'bench-event', target: {kind: 'Any'},
                                             handler: I.transformCallback((e) => events.received(e.payload))});
    },
    fetch: (payload = {}) => I.invoke('plugin:test|echo', payload),
    // The same call without the bridge's page side: the page sends what invoke would send.
    fetchDirect: (payload = {}) => realFetch('ipc://localhost/plugin%3Atest%7Cecho', {method: 'POST',
        headers: {'Content-Type': 'application/json', 'Corvel-Callback': '1', 'Corvel-Error': '2',
                  'Corvel-Invoke-Key': key},
        body: JSON.stringify(payload)}).then((r) => r.json()),
    message: (payload = {}) => message('plugin:test|echo', payload),
    bigRaw: () => I.invoke('plugin:test|bytes', {size: BIG_BYTES}),
    bigJson: () => message('plugin:test|big', {size: BIG_BYTES}),
    events: events.run,
  };
}

window.addEventListener('load', () => setTimeout(async () => {
  const engine = !!window.__CORVEL_INTERNALS__;
  const t = engine ? engineTransports() : WIRE ? wireTransports() : bareTransports();
  const r = {kind: 'bench', engine, firstScript};
  try {
    await t.prepare();
    r.sampleFetch = await t.fetch();
    r.sampleMessage = await t.message();
    await report({kind: 'loaded', firstScript});
    await sleep(PAUSE_MS);
    const measures = [
      ['fetch', () => sequential(() => t.fetch())],
      ['fetchDirect', () => sequential(() => t.fetchDirect())],
      ['message', () => sequential(() => t.message())],
      ['concurrentFetch', () => concurrent(() => t.fetch())],
      ['concurrentMessage', () => concurrent(() => t.message())],
      ['inflightFetch', () => concurrent(() => t.fetch(KIB), INFLIGHT)],
      ['inflightMessage', () => concurrent(() => t.message(KIB), INFLIGHT)],
      ['bigRaw', () => large(t.bigRaw, checkBytes)],
      ['bigJson', () => large(t.bigJson, checkJson)],
      ['events', () => t.events()],
    ];
    const selected = measures.filter(([name]) =>
        !(WIRE && !WIRE_MEASURES.includes(name)) && (MEASURES.length === 0 || MEASURES.includes(name)));
    // The peak memory of the large results alone: the driver resets it before them and reads it after.
    const big = selected.filter(([name]) => BIG_MEASURES.includes(name)).map(([name]) => name);
    for (const [name, measure] of selected) {
      if (name === big[0]) await phase('bigStart');
      r[name + 'Ms'] = await measure();
      if (name === big[big.length - 1]) await phase('bigEnd');
    }
    if (t.stats) r.stats = await t.stats();
  } catch (e) {
    r.error = String((e && e.message) || e);
  }
  report(r);
}, 0));
)JS";

// Reports when its first script runs, and nothing else: start-up alone.
constexpr const char* kStartScript = R"JS(
fetch('/report', {method: 'POST', body: JSON.stringify({kind: 'started', firstScript: Date.now()})});
window.addEventListener('load', () =>
    fetch('/report', {method: 'POST', body: JSON.stringify({kind: 'startLoaded', loadEvent: Date.now()})}));
)JS";

// The selected measures as a script array of names.
std::string measure_list(const std::vector<std::string>& names) {
  // The opening bracket makes the length 1 before the loop, which is how the loop recognises the
  // first name. With no names the result is "[]", which the page reads as an empty MEASURES and so
  // runs everything.
  std::string out = "[";
  // The comma goes before each name but the first, so none trails. For {"fetch", "message"} the
  // length is 1 at first, giving ['fetch' with 8 characters; that is more than 1, so the next step
  // appends ,'message' and the closing bracket completes ['fetch','message']. Names are copied
  // without escaping, so they have to be plain keys like those in the script's table of measures.
  for (const std::string& name : names) out += (out.size() > 1 ? ",'" : "'") + name + "'";
  return out + "]";
}

}  // namespace

// With WIRE set, the page drops a measure not listed here even if MEASURES asks for it: MEASURES =
// ['bigRaw'] leaves nothing to run. The keys left out are bigRaw, bigJson and events, which
// wireTransports takes unchanged from bareTransports. There fetch and fetchDirect are one
// function, so the two measures time the same path.
std::vector<std::string> wire_measures() {
  // Each key has to match a name in the script's `measures` table exactly, since the page compares
  // them with `includes`; one that matches nothing is ignored without an error. The order here
  // doesn't matter, because the measures run in the order of that table.
  return {"fetch", "fetchDirect", "message", "concurrentFetch", "concurrentMessage", "inflightFetch",
          "inflightMessage"};
}

// The page keeps the selected measures that are in this list, in the table's order, and waits for
// the driver before the first and after the last. If only bigJson is selected, both waits surround
// it; if neither is, as in wire mode, there is no wait. The two must stay neighbours in the table,
// or a measure between them would count towards the peak memory. A phase the driver doesn't
// acknowledge within 6000 polls, 10 ms apart, throws and ends the run.
std::vector<std::string> big_measures() { return {"bigRaw", "bigJson"}; }

// `calls` and `big_reps` are divisors in the script, so they must be at least 1. `events` must be
// too, as a run resolves only when the counter reaches it. `bursts` picks the median at index
// bursts >> 1: 5 gives index 2, the middle one, while 4 also gives index 2, the slower of the two
// middle ones. With the defaults a sequential measure makes 50 + 1000 calls, and the events
// measure sends 6 runs of 10000, since `large` adds one unmeasured run.
std::string bench_page(const PageSettings& s) {
  // The settings become one `const` declaration ahead of kScript in the same script element, so a
  // constant renamed here has to be renamed there as well. The parentheses around the choice for
  // WIRE are needed because + binds tighter than ?:. kScript must not contain a closing script
  // tag, even inside a string or comment, as the HTML parser would end the script there.
  return "<!doctype html><html><head><meta charset=\"utf-8\"><title>Bench</title><script>const CALLS = " +
         std::to_string(s.calls) + ", WARMUP = " + std::to_string(s.warmup) +
         ", BURSTS = " + std::to_string(s.bursts) + ", PAUSE_MS = " + std::to_string(s.pause_ms) +
         ", INFLIGHT = " + std::to_string(s.in_flight) + ", BIG_BYTES = " + std::to_string(s.big_bytes) +
         ", BIG_REPS = " + std::to_string(s.big_reps) + ", EVENTS = " + std::to_string(s.events) +
         ", MEASURES = " + measure_list(s.measures) + ", WIRE = " + (s.wire ? "true" : "false") +
         ", WIRE_KEY = 'bench-invoke-key', WIRE_MEASURES = " + measure_list(wire_measures()) +
         ", BIG_MEASURES = " + measure_list(big_measures()) + ";" + kScript +
         "</script></head><body><p>Round trips between the page and native code.</p></body></html>";
}

// Takes no settings because its script uses none. Both times come from Date.now(), a wall clock
// that a process outside the page can compare with its own, whereas performance.now() counts from
// the page's own start. The first report isn't awaited, so a receiver should tell the two apart by
// `kind` and not by their order of arrival.
std::string start_page() {
  // The explicit std::string is needed because the next operand, kStartScript, is a plain pointer,
  // and two character pointers can't be added. In bench_page the first + already has a std::string
  // from to_string on its right.
  return std::string("<!doctype html><html><head><meta charset=\"utf-8\"><title>Start</title><script>") +
         kStartScript + "</script></head><body><p>Started.</p></body></html>";
}

}  // namespace corvel_bench
