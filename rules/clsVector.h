#pragma once
// The dice vector: what scoring code receives as Array. It holds a
// one-dimensional array (for the dice: positions 1 to 6, the number of dice
// showing each face, empty where none) and the operations game types are
// written in. Elements follow the script language's rules: an empty element
// counts as 0, sums take the type the arithmetic gives, logic is bitwise.
//
// A condition is script code run on the vector's own script host with one
// element as Array; it assigns its verdict to Value. An error in a condition
// goes back to the calling script, naming the condition. A position outside
// the array is error 9; an operation on a Source that holds no array is 13.

#include <QObject>
#include <QString>

#include <memory>

#include "model/DiceCounts.h"
#include "rules/clsBridge.h"
#include "vbscript/Value.h"

class clsScript;

class clsVector : public QObject {
    Q_OBJECT
    Q_PROPERTY(int SearchDirection READ SearchDirection WRITE setSearchDirection)
public:
    explicit clsVector(QObject* parent = nullptr);
    ~clsVector() override;

    // The dice array scoring code receives: positions 1 to 6, each count as
    // a Double, Empty where no die shows the face.
    static vbs::Value DiceArray(const DiceCounts& counts);

    // The whole array (a copy), or the element at the position that Index reads as.
    Q_INVOKABLE vbs::Value Source() const;
    Q_INVOKABLE vbs::Value Source(const vbs::Value& Index) const;
    Q_INVOKABLE void setSource(const vbs::Value& value);
    Q_INVOKABLE void setSource(const vbs::Value& Index, const vbs::Value& value);

    Q_INVOKABLE int Bounds(bool LowerBound) const;
    // upper - lower + 1; -1 without an array or with an emptied one.
    Q_INVOKABLE int Count() const;
    // The sum of element(i) * i.
    Q_INVOKABLE vbs::Value Summarize() const;
    // 1 times element(i) * i for every element that is not 0.
    Q_INVOKABLE vbs::Value Multiply() const;
    // The first element divided by element(i) * i for every later one that is
    // not 0; a step that fails is skipped.
    Q_INVOKABLE vbs::Value Divide() const;
    // The position of the smallest (Inverse: largest) element above 0, the
    // lowest position on ties; -1 when none is above 0.
    Q_INVOKABLE short Lowest(bool Inverse = false) const;
    Q_INVOKABLE short Highest() const;
    // How many elements make sCondition true; Empty when none does.
    Q_INVOKABLE vbs::Value Condition(const QString& sCondition);
    // The verdicts of every element combined left to right with And (0), Or
    // (1), Xor (2), Eqv (3) or Imp (4); another Operator gives the first
    // verdict; Empty for an array without elements.
    Q_INVOKABLE vbs::Value Correspond(const QString& sCondition, int Operator);
    // Narrows the array to positions StartIndex to EndIndex, which keep their
    // numbers; StartIndex > EndIndex empties it.
    Q_INVOKABLE void Keep(int StartIndex, int EndIndex);
    // Walks the array (up when SearchDirection is 0, else down): an element
    // that makes sCondition true becomes FalsePart; one that does not stays
    // in (becoming TruePart when given) and uses up one of AllowCount; once
    // AllowCount reaches 0 every further element becomes 0 untested. A
    // negative AllowCount never runs out.
    Q_INVOKABLE void Exclude(const QString& sCondition, int AllowCount = -1);
    Q_INVOKABLE void Exclude(const QString& sCondition, int AllowCount, const vbs::Value& TruePart);
    Q_INVOKABLE void Exclude(const QString& sCondition, int AllowCount, const vbs::Value& TruePart,
                             const vbs::Value& FalsePart);
    // A new vector with a copy of Source and SearchDirection 1. A script owns
    // the clone it receives; a C++ caller deletes it.
    Q_INVOKABLE clsVector* Clone() const;

    int SearchDirection() const { return searchDirection_; }
    void setSearchDirection(int value) { searchDirection_ = value; }

    // A vector for one run of scoring code, its Source and host objects set.
    // Making and wrapping a QObject is a good share of a short preview, so a
    // few vectors are kept from run to run; one goes back only when nothing
    // but the lease refers to it, so what a script kept never sees later
    // dice.
    class Lease {
    public:
        Lease(const vbs::Value& source, QObject* game, QObject* form, QObject* net);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        // The vector as a script value.
        const vbs::Value& value() const { return wrapped_; }

    private:
        std::unique_ptr<clsVector> vector_;
        vbs::Value wrapped_;
    };

    // The objects that conditions reach as Game, Form and Net.
    void setHostObjects(QObject* game, QObject* form, QObject* net);

    // The vector's own script host, made on first use.
    clsScript& script();

private:
    struct Range {
        int32_t lower = 0, upper = -1; // upper < lower: no elements
    };
    Range range(const char* operation) const; // raises 13 without an array
    int32_t position(const vbs::Value& Index) const;
    vbs::Value& element(int32_t p);
    const vbs::Value& element(int32_t p) const;
    bool verdict(const QString& sCondition, const vbs::Value& element, const char* operation);
    void exclude(const QString& sCondition, int AllowCount, const vbs::Value* TruePart, const vbs::Value& FalsePart);

    vbs::Value source_;
    int searchDirection_ = 1;
    std::unique_ptr<clsScript> script_;
    QPointer<QObject> game_, form_, net_;
};
