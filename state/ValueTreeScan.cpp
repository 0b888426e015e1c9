#include "state/ValueTreeScan.h"

#include <cstdint>
#include <cstring>

namespace kiv::state
{
namespace
{
class Scanner
{
public:
    Scanner(const std::uint8_t* bytes, std::size_t size) : at(bytes), end(bytes + size) { }

    // One tree: its type name, its properties, then its children.
    bool tree(int depthLeft)
    {
        if (depthLeft <= 0 || ! nonEmptyString())
            return false;
        std::int64_t properties = 0;
        if (! compressedInt(properties) || properties < 0)
            return false;
        for (std::int64_t i = 0; i < properties; ++i)
            if (! nonEmptyString() || ! value())
                return false;
        std::int64_t children = 0;
        // A negative count reads as no children; anything else must fit: each
        // child takes at least four bytes.
        if (! compressedInt(children) || children > static_cast<std::int64_t>(left() / 4))
            return false;
        for (std::int64_t i = 0; i < children; ++i)
            if (! tree(depthLeft - 1))
                return false;
        return true;
    }

private:
    std::size_t left() const { return static_cast<std::size_t>(end - at); }

    bool nonEmptyString()
    {
        const void* zero = std::memchr(at, 0, left());
        if (zero == nullptr || zero == at)
            return false;
        at = static_cast<const std::uint8_t*>(zero) + 1;
        return true;
    }

    bool compressedInt(std::int64_t& out)
    {
        if (left() < 1)
            return false;
        const std::uint8_t sizeByte = *at++;
        const int count = sizeByte & 0x7f;
        if (count > 4 || left() < static_cast<std::size_t>(count))
            return false;
        std::uint32_t v = 0;
        for (int i = 0; i < count; ++i)
            v |= static_cast<std::uint32_t>(at[i]) << (8 * i);
        at += count;
        const auto magnitude = static_cast<std::int64_t>(static_cast<std::int32_t>(v));
        out = (sizeByte & 0x80) != 0 ? -magnitude : magnitude;
        return true;
    }

    // A property value: its byte count, then that many bytes, of which the
    // first names the type. The reader takes fixed-size types at their own
    // size whatever the count says, so the two must agree; arrays (which
    // the state never holds) carry counts of their own and are refused.
    bool value()
    {
        std::int64_t bytes = 0;
        if (! compressedInt(bytes) || bytes < 0 || static_cast<std::uint64_t>(bytes) > left())
            return false;
        if (bytes == 0)
            return true;
        switch (*at)
        {
            case 1:
                if (bytes != 5)
                    return false;
                break; // int
            case 2:
            case 3:
                if (bytes != 1)
                    return false;
                break; // true, false
            case 4:
            case 6:
                if (bytes != 9)
                    return false;
                break; // double, 64-bit int
            case 7: return false; // array
            default: break; // string, binary, void
        }
        at += bytes;
        return true;
    }

    const std::uint8_t* at;
    const std::uint8_t* end;
};
} // namespace

bool isWellFormedValueTree(const void* data, std::size_t size, int maxDepth)
{
    if (data == nullptr || size == 0)
        return false;
    Scanner scanner(static_cast<const std::uint8_t*>(data), size);
    return scanner.tree(maxDepth);
}
} // namespace kiv::state
