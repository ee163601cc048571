#pragma once
// How many dice show each face 1 to 6: the one form the dice take from the
// throw to the scoring code. The dice model counts its dice into it, the
// rules turn it into the dice vector's array, and the computer player and
// the tools read it; the scripts' DiceArray is a view of it.

#include <QVariantList>

#include <array>
#include <initializer_list>
#include <span>

class DiceCounts {
public:
    DiceCounts() = default;

    // The counts of these face values; values outside 1 to 6 (a blank die is
    // 0) are not counted.
    static DiceCounts Of(std::span<const int> faces);
    static DiceCounts Of(std::initializer_list<int> faces) { return Of(std::span<const int>(faces.begin(), faces.size())); }

    // Dice showing Face; 0 for a face outside 1 to 6.
    int operator[](int Face) const { return Face >= 1 && Face <= 6 ? counts_[Face] : 0; }
    void add(int Face)
    {
        if (Face >= 1 && Face <= 6)
            ++counts_[Face];
    }

    // The face shown most often, of equally frequent faces the higher; 0
    // when no die shows a face.
    int MostFrequent() const;

    // The scripts' view: seven entries, position f holding the count of f as
    // a double, an empty QVariant where no die shows f; position 0 is always
    // empty.
    QVariantList toDiceArray() const;

    bool operator==(const DiceCounts&) const = default;

private:
    std::array<int, 7> counts_{}; // [0] unused
};
