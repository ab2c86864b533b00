// Binary property lists ("bplist00") made object by object, so that a test can let many references
// share one object, as the platform's writer does, or let offsets lead where no writer would: two
// to the same bytes, or into the middle of another object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{
class BinaryPropertyList
{
public:
    // Each adds an object and returns its number, by which references reach it.
    std::size_t String(std::string ascii)
    {
        std::size_t const count = ascii.size();
        return Add(0x5, count, std::move(ascii), {});
    }
    // The text as UTF-16 code units, two big-endian bytes each.
    std::size_t UTF16String(std::string units)
    {
        std::size_t const count = units.size() / 2;
        return Add(0x6, count, std::move(units), {});
    }
    std::size_t Array(std::vector<std::size_t> elements)
    {
        std::size_t const count = elements.size();
        return Add(0xA, count, std::string(), std::move(elements));
    }
    std::size_t Dictionary(std::vector<std::pair<std::size_t, std::size_t>> const& entries)
    {
        std::vector<std::size_t> references;
        references.reserve(entries.size() * 2);
        for (auto const& entry : entries)
            references.push_back(entry.first);
        for (auto const& entry : entries)
            references.push_back(entry.second);
        return Add(0xD, entries.size(), std::string(), std::move(references));
    }
    // A number of its own for bytes already added: those of the object, or those skip bytes into
    // its content.
    std::size_t At(std::size_t object, std::size_t skip = 0)
    {
        Object alias;
        alias.fAliasOf = object;
        alias.fSkip = skip;
        fObjects.push_back(alias);
        return fObjects.size() - 1;
    }

    // The list with the object as its top, references and offsets as wide as they need to be.
    std::string Bytes(std::size_t top) const
    {
        std::size_t const referenceSize = Width(fObjects.size());
        std::string bytes = "bplist00";
        std::vector<std::uint64_t> offsets;
        std::vector<std::uint64_t> contents;
        for (Object const& object : fObjects)
        {
            if (object.fAliasOf != cNone)
            {
                offsets.push_back(object.fSkip == 0 ? offsets[object.fAliasOf]
                                                    : contents[object.fAliasOf] + object.fSkip);
                contents.push_back(contents[object.fAliasOf]);
                continue;
            }
            offsets.push_back(bytes.size());
            AppendMarker(bytes, object.fKind, object.fCount);
            contents.push_back(bytes.size());
            bytes += object.fContent;
            for (std::size_t const reference : object.fReferences)
                AppendNumber(bytes, reference, referenceSize);
        }
        std::uint64_t const table = bytes.size();
        std::size_t const offsetSize = Width(table);
        for (std::uint64_t const offset : offsets)
            AppendNumber(bytes, offset, offsetSize);
        bytes.append(6, '\0');
        bytes += static_cast<char>(offsetSize);
        bytes += static_cast<char>(referenceSize);
        AppendNumber(bytes, offsets.size(), 8);
        AppendNumber(bytes, top, 8);
        AppendNumber(bytes, table, 8);
        return bytes;
    }

private:
    static constexpr std::size_t cNone = ~std::size_t(0);

    struct Object
    {
        unsigned fKind = 0;
        std::size_t fCount = 0;
        std::string fContent;
        std::vector<std::size_t> fReferences;
        std::size_t fAliasOf = cNone;
        std::size_t fSkip = 0;
    };

    std::size_t Add(unsigned kind, std::size_t count, std::string content,
                    std::vector<std::size_t> references)
    {
        Object object;
        object.fKind = kind;
        object.fCount = count;
        object.fContent = std::move(content);
        object.fReferences = std::move(references);
        fObjects.push_back(std::move(object));
        return fObjects.size() - 1;
    }

    // The bytes a number below the limit needs.
    static std::size_t Width(std::uint64_t limit)
    {
        std::size_t width = 1;
        while (width < 8 && limit >> (8 * width) != 0)
            ++width;
        return width;
    }

    static void AppendNumber(std::string& bytes, std::uint64_t value, std::size_t size)
    {
        for (std::size_t i = size; i-- > 0;)
            bytes += static_cast<char>(value >> (8 * i));
    }

    // The kind with its count in the marker's low half, or 15 there and an integer object after it
    // of one, two, four or eight bytes.
    static void AppendMarker(std::string& bytes, unsigned kind, std::size_t count)
    {
        if (count < 15)
        {
            bytes += static_cast<char>(kind << 4 | count);
            return;
        }
        bytes += static_cast<char>(kind << 4 | 0xF);
        unsigned power = 0;
        while (power < 3 && count >> (8 << power) != 0)
            ++power;
        bytes += static_cast<char>(0x10 | power);
        AppendNumber(bytes, count, std::size_t(1) << power);
    }

    std::vector<Object> fObjects;
};
} // namespace testsupport
