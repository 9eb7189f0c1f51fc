// A process launcher that starts nothing and records what would have run.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/process_launcher.h"

namespace kavo::test {

class FakeLauncher final : public ProcessLauncher {
public:
    struct Call {
        std::vector<std::string> argv;
        std::optional<std::filesystem::path> folder;  // set for programs started without waiting
        std::optional<Deadline> deadline;             // set for programs waited on
        bool asked = false;                           // ended at its deadline (`ask`)
    };

    std::set<std::string> programs;               // what `available` finds
    std::map<std::string, std::string> failures;  // program -> its error text
    std::vector<Call> calls;

    bool available(std::string_view program) override {
        return programs.count(std::string(program)) != 0;
    }
    Result<void> run(const std::vector<std::string>& argv, Deadline deadline) override {
        return record({argv, {}, deadline});
    }
    Result<void> ask(const std::vector<std::string>& argv, Deadline deadline) override {
        return record({argv, {}, deadline, true});
    }
    Result<void> start(const std::vector<std::string>& argv,
                       const std::filesystem::path& folder) override {
        return record({argv, folder, {}});
    }

private:
    Result<void> record(Call call) {
        calls.push_back(call);
        if (auto it = failures.find(call.argv.at(0)); it != failures.end()) {
            return Failure{it->second};
        }
        return {};
    }
};

}  // namespace kavo::test
