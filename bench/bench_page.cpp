#include "bench/bench_page.h"

namespace corvel_bench {
namespace {

// Every transport answers one echo call and returns a promise of its answer.
constexpr const char* kScript = R"JS(
const firstScript = Date.now();
const report = (o) => fetch('/report', {method: 'POST', body: JSON.stringify(o)});
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function sequential(call) {
  for (let i = 0; i < WARMUP; i++) await call();
  const start = performance.now();
  for (let i = 0; i < CALLS; i++) await call();
  return (performance.now() - start) / CALLS;
}

// The median of several bursts: one burst alone swings with whatever else the machine does.
async function concurrent(call) {
  const times = [];
  for (let burst = 0; burst < BURSTS; burst++) {
    const start = performance.now();
    await Promise.all(Array.from({length: CALLS}, () => call()));
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  return times[times.length >> 1];
}

function bareTransports() {
  const pending = new Map();
  let next = 0;
  window.__benchAnswer = (m) => {
    const done = pending.get(m.id);
    pending.delete(m.id);
    done(m);
  };
  return {
    prepare: async () => {},
    fetch: () => fetch('bench://localhost/echo', {method: 'POST', headers: {'Content-Type': 'application/json'},
                                                  body: '{}'}).then((r) => r.json()),
    message: () => new Promise((resolve) => {
      const id = next++;
      pending.set(id, resolve);
      window.webkit.messageHandlers.bench.postMessage(JSON.stringify({id, payload: {}}));
    }),
    stats: () => fetch('bench://localhost/stats').then((r) => r.json()),
  };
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
  return {
    prepare: async () => {
      await I.invoke('plugin:test|echo', {});
      window.fetch = realFetch;
      if (!key) throw new Error('the bridge sent no invoke key');
    },
    fetch: () => I.invoke('plugin:test|echo', {}),
    message: () => new Promise((resolve, reject) => {
      let error = 0;
      const callback = I.transformCallback((v) => { I.unregisterCallback(error); resolve(v); }, true);
      error = I.transformCallback((e) => { I.unregisterCallback(callback); reject(e); }, true);
      window.ipc.postMessage(JSON.stringify({cmd: 'plugin:test|echo', callback, error, payload: {}, options: {},
                                             __CORVEL_INVOKE_KEY__: key}));
    }),
  };
}

window.addEventListener('load', () => setTimeout(async () => {
  const engine = !!window.__CORVEL_INTERNALS__;
  const t = engine ? engineTransports() : bareTransports();
  const r = {kind: 'bench', engine, firstScript};
  try {
    await t.prepare();
    r.sampleFetch = await t.fetch();
    r.sampleMessage = await t.message();
    await report({kind: 'loaded'});
    await sleep(PAUSE_MS);
    r.fetchMs = await sequential(t.fetch);
    r.messageMs = await sequential(t.message);
    r.concurrentFetchMs = await concurrent(t.fetch);
    r.concurrentMessageMs = await concurrent(t.message);
    if (t.stats) r.stats = await t.stats();
  } catch (e) {
    r.error = String((e && e.message) || e);
  }
  report(r);
}, 0));
)JS";

}  // namespace

std::string bench_page(const PageSettings& s) {
  return "<!doctype html><html><head><meta charset=\"utf-8\"><title>Bench</title><script>const CALLS = " +
         std::to_string(s.calls) + ", WARMUP = " + std::to_string(s.warmup) +
         ", BURSTS = " + std::to_string(s.bursts) + ", PAUSE_MS = " + std::to_string(s.pause_ms) + ";" + kScript +
         "</script></head><body><p>Round trips between the page and native code.</p></body></html>";
}

}  // namespace corvel_bench
