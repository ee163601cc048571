#include "model/DiceCounts.h"

DiceCounts DiceCounts::Of(std::span<const int> faces)
{
    DiceCounts c;
    for (int f : faces)
        c.add(f);
    return c;
}

int DiceCounts::MostFrequent() const
{
    int face = 0;
    for (int f = 6; f >= 1; --f)
        if (counts_[f] > counts_[face])
            face = f;
    return face;
}

QVariantList DiceCounts::toDiceArray() const
{
    QVariantList list(7);
    for (int f = 1; f <= 6; ++f)
        if (counts_[f] > 0)
            list[f] = double(counts_[f]);
    return list;
}
