#include "commands/args.h"

namespace kavo::commands {

const JsonValue* ArgReader::find(std::string_view key) {
    if (failed()) return nullptr;
    if (!document_) {
        document_.emplace(JsonDocument::parse(args_json_));
        if (!document_->ok()) {
            failure_ = "Invalid arguments for command `" + command_ + "`: " + document_->error();
            return nullptr;
        }
        const JsonValue& root = document_->value().root();
        if (root.kind != JsonValue::Kind::object) {
            failure_ = "Invalid arguments for command `" + command_ + "`: " +
                       document_->value().fault(
                           "invalid type: " + root.describe() + ", expected an object", root);
            return nullptr;
        }
    }
    for (const auto& [name, value] : document_->value().root().members) {
        if (name == key) return &value;
    }
    return nullptr;
}

void ArgReader::fail(std::string_view key, std::string_view reason) {
    if (failed()) return;
    failure_ = "Invalid argument `" + std::string(key) + "` for command `" + command_ +
               "`: " + std::string(reason);
}

}  // namespace kavo::commands
