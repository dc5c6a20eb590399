#include "core/json/bounded_json.h"

#include <vector>

namespace tovran {

namespace {

// Builds the document as the parser reads it, as nlohmann's own builder does,
// except that a list's elements past the limit are read and dropped whole.
// (nlohmann's callback parser could drop them too, but it searches the list
// for dropped entries after every element, which is quadratic in its length.)
class KeepingFirstBuilder final : public nlohmann::json_sax<Json> {
public:
    explicit KeepingFirstBuilder(std::size_t maxArrayElements) : maxArrayElements_(maxArrayElements) {}

    Json document;

    bool null() override { return add(Json(nullptr)); }
    bool boolean(bool value) override { return add(Json(value)); }
    bool number_integer(number_integer_t value) override { return add(Json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return add(Json(value)); }
    bool number_float(number_float_t value, const string_t &) override { return add(Json(value)); }
    bool string(string_t &value) override { return add(Json(std::move(value))); }
    bool binary(binary_t &value) override { return add(Json::binary(std::move(value))); }
    bool start_object(std::size_t) override { return open(Json::object()); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_array() override { return close(); }
    bool key(string_t &name) override {
        if (skippedDepth_ == 0) key_ = std::move(name);
        return true;
    }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &error) override {
        throw error;
    }

private:
    // Whether the container being filled still takes an element.
    bool admits() const {
        return open_.empty() || !open_.back()->is_array() || open_.back()->size() < maxArrayElements_;
    }
    Json *place(Json value) {
        if (open_.empty()) {
            document = std::move(value);
            return &document;
        }
        Json &holder = *open_.back();
        if (holder.is_array()) {
            holder.push_back(std::move(value));
            return &holder.back();
        }
        Json &member = holder[key_];
        member = std::move(value);
        return &member;
    }
    bool add(Json value) {
        if (skippedDepth_ == 0 && admits()) place(std::move(value));
        return true;
    }
    bool open(Json container) {
        if (skippedDepth_ > 0 || !admits()) ++skippedDepth_;
        else open_.push_back(place(std::move(container)));
        return true;
    }
    bool close() {
        if (skippedDepth_ > 0) --skippedDepth_;
        else open_.pop_back();
        return true;
    }

    const std::size_t maxArrayElements_;
    // Only the innermost open container grows, so pointers into its parents stay valid.
    std::vector<Json *> open_;
    std::string key_;
    // How deep the reader is inside an element being dropped.
    std::size_t skippedDepth_ = 0;
};

} // namespace

Json parseJsonKeepingFirst(const char *begin, const char *end, std::size_t maxArrayElements) {
    refuseNulInJson(begin, end);
    if (jsonNestsDeeperThan(begin, end, maxJsonDepth)) throw JsonDepthError();
    KeepingFirstBuilder builder(maxArrayElements);
    Json::sax_parse(begin, end, &builder);
    return std::move(builder.document);
}

} // namespace tovran
