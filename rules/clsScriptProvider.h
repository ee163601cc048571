#pragma once
// What a game type needs of its Parent: the script host that runs the code
// of its entries. The game object implements it.

class clsScript;

class clsScriptProvider {
public:
    virtual ~clsScriptProvider() = default;
    virtual clsScript* Script() = 0;
};
