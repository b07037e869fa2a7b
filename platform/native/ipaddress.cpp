/*
 * Parses IPv4 and IPv6 text strictly into bytes, highest first, and recognizes loopback addresses.
 * A colon anywhere in the text selects the IPv6 path, where the groups on the two sides of "::"
 * are parsed apart and then laid against the two ends of the sixteen bytes. An IPv4 address takes
 * the first four bytes and leaves v6 unset. Malformed text gives nullopt, never a partial address.
 */
#include "ipaddress.h"

#include <charconv>
#include <vector>

namespace ajustor::platform::native {

namespace {

std::optional<std::array<uint8_t, 4>> parseV4(std::string_view text) {
    std::array<uint8_t, 4> out{};
    for (size_t part = 0; part < 4; ++part) {
        // The fourth part takes all that is left, so in 1.2.3.4.5 it is "4.5", which fails because
        // from_chars stops at the dot.
        const size_t dot = part < 3 ? text.find('.') : text.size();
        if (dot == std::string_view::npos || dot == 0 || dot > 3)
            return std::nullopt;
        const std::string_view digits = text.substr(0, dot);
        if (digits.size() > 1 && digits.front() == '0')
            return std::nullopt; // a leading zero reads as octal elsewhere
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (ec != std::errc() || end != digits.data() + digits.size() || value > 255)
            return std::nullopt;
        out[part] = static_cast<uint8_t>(value);
        // For the last part dot + 1 lies beyond the end of the text, and remove_prefix must not be
        // given more than its size.
        text.remove_prefix(std::min(text.size(), dot + 1));
        if (part < 3 && text.empty())
            return std::nullopt;
    }
    return out;
}

// The groups of one side of "::"; an IPv4 tail counts as two groups.
std::optional<std::vector<uint16_t>> parseGroups(std::string_view text, bool last) {
    std::vector<uint16_t> groups;
    // An empty side is valid, as before the gap in "::1"; parseV6 checks the number of groups.
    if (text.empty())
        return groups;
    while (true) {
        const size_t colon = text.find(':');
        const std::string_view group = text.substr(0, colon);
        if (last && colon == std::string_view::npos && group.find('.') != std::string_view::npos) {
            const auto v4 = parseV4(group);
            if (!v4)
                return std::nullopt;
            groups.push_back(static_cast<uint16_t>((*v4)[0] << 8 | (*v4)[1]));
            groups.push_back(static_cast<uint16_t>((*v4)[2] << 8 | (*v4)[3]));
            return groups;
        }
        // Four hex digits at most keep the value within 16 bits. The check for an empty group
        // refuses a stray colon, as in "1:", and also a second "::".
        if (group.empty() || group.size() > 4)
            return std::nullopt;
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(group.data(), group.data() + group.size(), value, 16);
        if (ec != std::errc() || end != group.data() + group.size())
            return std::nullopt;
        groups.push_back(static_cast<uint16_t>(value));
        if (colon == std::string_view::npos)
            return groups;
        text.remove_prefix(colon + 1);
    }
}

std::optional<std::array<uint8_t, 16>> parseV6(std::string_view text) {
    const size_t gap = text.find("::");
    std::vector<uint16_t> head, tail;
    if (gap == std::string_view::npos) {
        auto all = parseGroups(text, true);
        if (!all || all->size() != 8)
            return std::nullopt;
        head = std::move(*all);
    } else {
        auto before = parseGroups(text.substr(0, gap), false);
        auto after = parseGroups(text.substr(gap + 2), true);
        // At most 7 groups may be written out, so "::" stands for at least one zero group.
        if (!before || !after || before->size() + after->size() > 7)
            return std::nullopt;
        head = std::move(*before);
        tail = std::move(*after);
    }
    std::array<uint8_t, 16> out{};
    const auto put = [&out](size_t group, uint16_t value) {
        out[2 * group] = static_cast<uint8_t>(value >> 8);
        out[2 * group + 1] = static_cast<uint8_t>(value & 0xFF);
    };
    for (size_t i = 0; i < head.size(); ++i)
        put(i, head[i]);
    // The tail is aligned to the end: in fe80::1:2 it has 2 groups, which go to positions 6 and 7,
    // while the gap keeps the zeros from out{}.
    for (size_t i = 0; i < tail.size(); ++i)
        put(8 - tail.size() + i, tail[i]);
    return out;
}

} // namespace

std::optional<IpAddress> IpAddress::parse(std::string_view text) {
    IpAddress address;
    if (text.find(':') == std::string_view::npos) {
        const auto v4 = parseV4(text);
        if (!v4)
            return std::nullopt;
        std::copy(v4->begin(), v4->end(), address.bytes.begin());
        return address;
    }
    const auto v6 = parseV6(text);
    if (!v6)
        return std::nullopt;
    address.v6 = true;
    address.bytes = *v6;
    return address;
}

IpAddress IpAddress::loopback(bool v6) {
    IpAddress address;
    address.v6 = v6;
    if (v6)
        address.bytes[15] = 1;
    else
        address.bytes = {127, 0, 0, 1};
    return address;
}

bool IpAddress::isLoopback() const {
    if (!v6)
        return bytes[0] == 127;
    const auto zeros = [this](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            if (bytes[i] != 0)
                return false;
        return true;
    };
    if (zeros(0, 15) && bytes[15] == 1)
        return true;
    return zeros(0, 10) && bytes[10] == 0xFF && bytes[11] == 0xFF && bytes[12] == 127; // mapped IPv4
}

} // namespace ajustor::platform::native
