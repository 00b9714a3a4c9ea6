// Where the time of a bulk run goes: loading the string file, one keyed lookup, one profile
// step, the score's format expansion, and the dice on their own for comparison.
//
// Output goes into /dev/null: the channel's file destination, with quiet on.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/run_settings.hpp"
#include "profile/dice.hpp"
#include "profile/profile_report.hpp"
#include "profile/profile_roll.hpp"
#include "profile/profile_state.hpp"
#include "profile/rating_keys.hpp"
#include "text/format_expansion.hpp"
#include "text/output_channel.hpp"
#include "text/string_table.hpp"

namespace {

// Every string file that ships; the first is kavlor.str, which the benchmarks load.
const char* const shipped_string_files[] = {KAVLOR_SHIPPED_STRING_FILES};
const char* const shipped_string_file = shipped_string_files[0];

// Routes the output channel into /dev/null for the life of one benchmark, with the screen off,
// as a bulk run writes its file: the channel hands its buffer over whenever it is full.
class null_output {
public:
    null_output() {
        const int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            std::abort();
        }
        settings = run_settings{};
        start_output_channel();
        attach_output_file(fd, "null");
        turn_screen_off();
    }
    ~null_output() {
        start_output_channel();  // closes the descriptor
        settings = run_settings{};
    }
    null_output(const null_output&) = delete;
    null_output& operator=(const null_output&) = delete;
};

// A string file of `entries` lines, each an entry, shaped like the shipped one: a zz3
// fallback first, then rating keys (prefix and value 0 to 14) with a line of text each. The
// entry before the last one has the key tl15, found nowhere else; cd70 is found nowhere.
const key_number lookup_hit_key = rating_key(slot_tl, 15);
const key_number lookup_miss_key = rating_key(slot_cd, 70);

std::string lookup_fixture(int entries) {
    static constexpr std::array<const char*, 9> prefixes = {"dr", "al", "dv", "st", "ld",
                                                            "re", "tl", "cd", "id"};
    std::string file = ":zz3:[no text]\n";
    for (int i = 1; i < entries; ++i) {
        std::string key;
        if (i == entries - 2) {
            key = "tl15";
        } else {
            key = std::string(prefixes[static_cast<std::size_t>(i) % prefixes.size()]) +
                  std::to_string(i % 15);
        }
        file += ":" + key + ":Some words about " + key + ", about as long as the real ones.\n";
    }
    return file;
}

// Writes `contents` to a file in a new temporary folder and loads it as the string table;
// the file and folder are gone again before this returns.
bool load_fixture(const std::string& contents) {
    char folder[] = "/tmp/kavlor-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        return false;
    }
    const std::string path = std::string(folder) + "/kavlor.str";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool loaded = false;
    if (f != nullptr) {
        const bool written = std::fwrite(contents.data(), 1, contents.size(), f) == contents.size();
        loaded = std::fclose(f) == 0 && written && load_string_table(path.c_str(), known_keys) == 1;
        std::remove(path.c_str());
    }
    rmdir(folder);
    return loaded;
}

void BM_load_shipped_string_file(benchmark::State& state) {
    for (auto _ : state) {
        if (load_string_table(shipped_string_file, known_keys) != 1) {
            state.SkipWithError("cannot load the shipped kavlor.str");
            break;
        }
        benchmark::DoNotOptimize(loaded_table.entry_count);
        release_string_table();
    }
}
BENCHMARK(BM_load_shipped_string_file);

// One show_string against a table of state.range(0) entries; range(1) is 1 for the key near
// the end, 0 for a key without an entry (which shows the zz3 fallback).
void BM_lookup(benchmark::State& state) {
    const null_output out;
    if (!load_fixture(lookup_fixture(static_cast<int>(state.range(0))))) {
        state.SkipWithError("cannot load the lookup fixture");
        return;
    }
    const key_number key = state.range(1) == 1 ? lookup_hit_key : lookup_miss_key;
    for (auto _ : state) {
        show_string(key);
    }
    release_string_table();
}
BENCHMARK(BM_lookup)->ArgNames({"entries", "hit"})->ArgsProduct({{20, 190, 298}, {1, 0}});

bool load_shipped(benchmark::State& state) {
    if (load_string_table(shipped_string_file, known_keys) != 1) {
        state.SkipWithError("cannot load the shipped kavlor.str");
        return false;
    }
    return true;
}

// What kavlor -n1000000 -s -oFILE does a million times: roll the code and the ratings with the
// dice, and print the profile through the string table.
void BM_profile_step(benchmark::State& state) {
    const null_output out;
    if (!load_shipped(state)) {
        return;
    }
    current_profile = profile_state{};
    seed_dice(1);
    for (auto _ : state) {
        profile_step();
    }
    release_string_table();
}
BENCHMARK(BM_profile_step);

// The two halves of a profile step, to see which one costs what.
void BM_roll_only(benchmark::State& state) {
    current_profile = profile_state{};
    settings = run_settings{};
    seed_dice(1);
    for (auto _ : state) {
        roll_upp();
        roll_ratings();
        benchmark::DoNotOptimize(current_profile.ratings);
    }
}
BENCHMARK(BM_roll_only);

void BM_report_only(benchmark::State& state) {
    const null_output out;
    if (!load_shipped(state)) {
        return;
    }
    current_profile = profile_state{};
    seed_dice(1);
    roll_upp();
    roll_ratings();
    for (auto _ : state) {
        print_profile();
    }
    release_string_table();
}
BENCHMARK(BM_report_only);

// The floor of a profile: its 28 draws, nothing else; the dice's own generator against rand,
// which draws the same numbers behind a lock.
void BM_dice_28_draws(benchmark::State& state) {
    seed_dice(1);
    for (auto _ : state) {
        for (int i = 0; i < 28; ++i) {
            benchmark::DoNotOptimize(next_draw());
        }
    }
}
BENCHMARK(BM_dice_28_draws);

void BM_rand_28_draws(benchmark::State& state) {
    std::srand(1);  // rand's own generator, to compare with
    for (auto _ : state) {
        for (int i = 0; i < 28; ++i) {
            benchmark::DoNotOptimize(std::rand());
        }
    }
}
BENCHMARK(BM_rand_28_draws);

// The score line: the shipped spf format expanded with a score.
void BM_write_format(benchmark::State& state) {
    const null_output out;
    for (auto _ : state) {
        out_format("Composite score: %s out of 5.0", "3.7");
    }
}
BENCHMARK(BM_write_format);

// One out_line of a text of a usual length, the write that every match makes.
void BM_out_line(benchmark::State& state) {
    const null_output out;
    for (auto _ : state) {
        out_line("Drive: Keeps a modest goal or two and gets there in the end.");
    }
}
BENCHMARK(BM_out_line);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
