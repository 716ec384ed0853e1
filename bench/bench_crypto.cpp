// Our MD5, SHA-1 and Blowfish-CBC against OpenSSL's on 1 MiB, in the same run. OpenSSL's
// libcrypto is opened at run time, so this program needs nothing beyond the base library to
// build; without libcrypto the peer benchmarks report an error and ours still run.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/Blowfish.h"
#include "base/Md5.h"
#include "base/Sha1.h"

namespace {

// 1 MiB, the input size of every benchmark here.
constexpr size_t kSize = 1 << 20;

// Built once on first use from a fixed-seed linear congruential generator, keeping the top byte of
// each state, so every run and both sides work on the same bytes.
const std::vector<uint8_t>& Data() {
  static const std::vector<uint8_t> data = [] {
    std::vector<uint8_t> d(kSize);
    uint32_t x = 12345;
    for (auto& b : d) b = uint8_t((x = x * 1103515245u + 12345u) >> 24);
    return d;
  }();
  return data;
}

// Passed to libcrypto's BF_set_key and BF_cbc_encrypt as their key schedule: 18 P entries and four
// 256-entry S-boxes.
struct BfKey {
  uint32_t p[18];
  uint32_t s[4 * 256];
};
using HashFn = unsigned char* (*)(const unsigned char*, size_t, unsigned char*);
using BfSetKeyFn = void (*)(BfKey*, int, const unsigned char*);
using BfCbcFn = void (*)(const unsigned char*, unsigned char*, long, const BfKey*, unsigned char*, int);

// Each pointer stays null when libcrypto.so.3 cannot be opened or lacks that symbol; each OpenSsl_
// benchmark checks one pointer and skips with an error when it is null.
struct Peer {
  HashFn md5 = nullptr, sha1 = nullptr;
  BfSetKeyFn bfSetKey = nullptr;
  BfCbcFn bfCbc = nullptr;
  Peer() {
    void* lib = dlopen("libcrypto.so.3", RTLD_NOW);
    if (!lib) return;
    md5 = reinterpret_cast<HashFn>(dlsym(lib, "MD5"));
    sha1 = reinterpret_cast<HashFn>(dlsym(lib, "SHA1"));
    bfSetKey = reinterpret_cast<BfSetKeyFn>(dlsym(lib, "BF_set_key"));
    bfCbc = reinterpret_cast<BfCbcFn>(dlsym(lib, "BF_cbc_encrypt"));
  }
};
// The library is opened and its symbols looked up once, on first use.
const Peer& OpenSsl() {
  static const Peer peer;
  return peer;
}

// Its length is taken as sizeof kKey - 1, leaving out the terminating zero.
const char kKey[] = "vlmLocalabcCipherdefKey1";
const uint8_t kIv[8] = {'k', '9', '#', 'T', 'q', '2', '!', 'M'};

void Ours_Md5(benchmark::State& state) {
  for (auto _ : state) {
    vlm::Md5 h;
    h.Update(Data().data(), kSize);
    benchmark::DoNotOptimize(h.Final());
  }
  // Bytes per iteration times iterations, so the report shows a throughput that compares across
  // both sides.
  state.SetBytesProcessed(int64_t(state.iterations()) * kSize);
}
void OpenSsl_Md5(benchmark::State& state) {
  if (!OpenSsl().md5) return state.SkipWithError("libcrypto.so.3 not available");
  unsigned char out[16];
  for (auto _ : state) benchmark::DoNotOptimize(OpenSsl().md5(Data().data(), kSize, out));
  state.SetBytesProcessed(int64_t(state.iterations()) * kSize);
}
void Ours_Sha1(benchmark::State& state) {
  for (auto _ : state) {
    vlm::Sha1 h;
    h.Update(Data().data(), kSize);
    benchmark::DoNotOptimize(h.Final());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kSize);
}
void OpenSsl_Sha1(benchmark::State& state) {
  if (!OpenSsl().sha1) return state.SkipWithError("libcrypto.so.3 not available");
  unsigned char out[20];
  for (auto _ : state) benchmark::DoNotOptimize(OpenSsl().sha1(Data().data(), kSize, out));
  state.SetBytesProcessed(int64_t(state.iterations()) * kSize);
}
void Ours_BlowfishCbc(benchmark::State& state) {
  // A private copy, since ours encrypts in place; each iteration encrypts the previous ciphertext
  // again, which costs the same.
  std::vector<uint8_t> buf(Data());
  const vlm::Blowfish bf(kKey, sizeof kKey - 1);
  for (auto _ : state) {
    bf.EncryptCbc(buf.data(), buf.size(), kIv);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kSize);
}
void OpenSsl_BlowfishCbc(benchmark::State& state) {
  if (!OpenSsl().bfCbc) return state.SkipWithError("libcrypto.so.3 not available");
  BfKey key;
  OpenSsl().bfSetKey(&key, int(sizeof kKey - 1), reinterpret_cast<const unsigned char*>(kKey));
  std::vector<uint8_t> buf(Data()), out(kSize);
  for (auto _ : state) {
    // A fresh copy of the IV every iteration, because BF_cbc_encrypt advances the IV it is given.
    unsigned char iv[8];
    std::memcpy(iv, kIv, 8);
    // The final 1 selects encryption; unlike ours, this writes to a separate buffer.
    OpenSsl().bfCbc(buf.data(), out.data(), long(kSize), &key, iv, 1);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kSize);
}

BENCHMARK(Ours_Md5);
BENCHMARK(OpenSsl_Md5);
BENCHMARK(Ours_Sha1);
BENCHMARK(OpenSsl_Sha1);
BENCHMARK(Ours_BlowfishCbc);
BENCHMARK(OpenSsl_BlowfishCbc);

}  // namespace

BENCHMARK_MAIN();
