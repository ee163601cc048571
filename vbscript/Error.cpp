/*
 * Builds the errors that carry a VBScript number, a text and a source, and turns numbers into
 * their standard English texts. The constructor looks the text up when its caller gives no
 * description. The two longer text builders rest on the same table: one adds a detail after a
 * colon, the other puts a name in quotes and hands it on as such a detail. Nothing here keeps
 * state between calls, so the functions can be used in any order.
 */
#include "Error.h"

#include <utility>

namespace vbs {

// The texts are taken by value and moved into the members. line and column keep their 0 (unknown)
// until code that knows the position sets them. Error(6), for example, ends up with number 6, the
// description "Overflow" and an empty source.
Error::Error(int number, std::string description, std::string source)
    : number_(number), description_(std::move(description)), source_(std::move(source))
{
    // The member is tested, not the parameter, which has been moved from by now. A number outside
    // the table gives an empty text again, so description() and what() can still be empty.
    if (description_.empty())
        description_ = errorText(number);
}

// One flat table: run-time numbers first, then compile errors from 1001 on, then regular
// expressions from 5016 on. As a switch it turns a number entered twice into a build error. Each
// call makes a new string.
std::string errorText(int number)
{
    switch (number) {
    case 3: return "Return without GoSub";
    case 5: return "Invalid procedure call or argument";
    case 6: return "Overflow";
    case 7: return "Out of memory";
    case 9: return "Subscript out of range";
    case 10: return "This array is fixed or temporarily locked";
    case 11: return "Division by zero";
    case 13: return "Type mismatch";
    case 14: return "Out of string space";
    case 17: return "Can't perform requested operation";
    case 28: return "Out of stack space";
    case 35: return "Sub or Function not defined";
    case 48: return "Error in loading DLL";
    case 51: return "Internal error";
    case 52: return "Bad file name or number";
    case 53: return "File not found";
    case 54: return "Bad file mode";
    case 55: return "File already open";
    case 57: return "Device I/O error";
    case 58: return "File already exists";
    case 61: return "Disk full";
    case 62: return "Input past end of file";
    case 63: return "Bad record number";
    case 67: return "Too many files";
    case 68: return "Device unavailable";
    case 70: return "Permission denied";
    case 71: return "Disk not ready";
    case 74: return "Can't rename with different drive";
    case 75: return "Path/File access error";
    case 76: return "Path not found";
    case 91: return "Object variable not set";
    // execFor raises this one by its bare number, after the body of a For with a failing header
    // has run once under On Error Resume Next.
    case 92: return "For loop not initialized";
    case 94: return "Invalid use of Null";
    case 322: return "Can't create necessary temporary file";
    case 424: return "Object required";
    case 429: return "ActiveX component can't create object";
    case 430: return "Class doesn't support Automation";
    case 432: return "File name or class name not found during Automation operation";
    // hostCallFailed compares a host error's description with exactly this text before it adds the
    // member's name, so a host that spells the text out itself has to match it to the letter.
    case 438: return "Object doesn't support this property or method";
    case 445: return "Object doesn't support this action";
    case 447: return "Object doesn't support current locale setting";
    case 448: return "Named argument not found";
    case 449: return "Argument not optional";
    case 450: return "Wrong number of arguments or invalid property assignment";
    case 451: return "Object not a collection";
    case 453: return "Specified DLL function not found";
    case 455: return "Code resource lock error";
    case 457: return "This key is already associated with an element of this collection";
    case 458: return "Variable uses an Automation type not supported in VBScript";
    case 462: return "The remote server machine does not exist or is unavailable";
    case 481: return "Invalid picture";
    case 500: return "Variable is undefined";
    // The interpreter raises this for names that cannot be assigned to, such as constants and
    // procedures.
    case 501: return "Illegal assignment";
    case 502: return "Object not safe for scripting";
    case 503: return "Object not safe for initializing";
    case 504: return "Object not safe for creating";
    case 505: return "Invalid or unqualified reference";
    case 506: return "Class not defined";
    case 507: return "An exception occurred";
    // The short form. checkLimits gives a longer text of its own that names the number of steps.
    case 9001: return "Script ran too long";
    // The same words as 7 under a number of the compile range; code that must tell the two apart
    // has to look at the number.
    case 1001: return "Out of memory";
    case 1002: return "Syntax error";
    case 1003: return "Expected ':'";
    case 1005: return "Expected '('";
    case 1006: return "Expected ')'";
    case 1007: return "Expected ']'";
    case 1010: return "Expected identifier";
    case 1011: return "Expected '='";
    case 1012: return "Expected 'If'";
    case 1013: return "Expected 'To'";
    case 1014: return "Expected 'End'";
    case 1015: return "Expected 'Function'";
    case 1016: return "Expected 'Sub'";
    case 1017: return "Expected 'Then'";
    case 1018: return "Expected 'Wend'";
    case 1019: return "Expected 'Loop'";
    case 1020: return "Expected 'Next'";
    case 1021: return "Expected 'Case'";
    case 1022: return "Expected 'Select'";
    case 1023: return "Expected expression";
    case 1024: return "Expected statement";
    case 1025: return "Expected end of statement";
    case 1026: return "Expected integer constant";
    case 1027: return "Expected 'While' or 'Until'";
    case 1028: return "Expected 'While', 'Until' or end of statement";
    case 1029: return "Expected 'With'";
    case 1030: return "Identifier too long";
    case 1031: return "Invalid number";
    case 1032: return "Invalid character";
    case 1033: return "Unterminated string constant";
    case 1037: return "Invalid use of 'Me' keyword";
    case 1038: return "'loop' without 'do'";
    case 1039: return "Invalid 'exit' statement";
    case 1040: return "Invalid 'for' loop control variable";
    case 1041: return "Name redefined";
    case 1042: return "Must be first statement on the line";
    case 1044: return "Cannot use parentheses when calling a Sub";
    case 1045: return "Expected literal constant";
    case 1046: return "Expected 'In'";
    case 1047: return "Expected 'Class'";
    case 1048: return "Must be defined inside a Class";
    case 1049: return "Expected Let or Set or Get in property declaration";
    case 1050: return "Expected 'Property'";
    case 1051: return "Number of arguments must be consistent across the property's Get, Let and Set";
    case 1052: return "Cannot have multiple default property/method in a Class";
    case 1053: return "Class initialize or terminate do not have arguments";
    case 1054: return "Property set or let must have at least one argument";
    case 1055: return "Unexpected 'Next'";
    case 1056: return "'Default' can only be on 'Property Get', 'Function' or 'Sub'";
    case 1057: return "'Default' must also be 'Public'";
    case 5016: return "Regular expression object expected";
    case 5017: return "Syntax error in regular expression";
    case 5018: return "Unexpected quantifier";
    case 5019: return "Expected ']' in regular expression";
    case 5020: return "Expected ')' in regular expression";
    case 5021: return "Invalid range in character set";
    // An empty text tells the caller that the number has no standard one. The longer forms below
    // are meant for numbers that have a text, since they add to whatever comes back.
    default: return {};
    }
}

// The detail is appended as it stands, without quotes: errorText(9, "row 12") gives "Subscript out
// of range: row 12". It is copied, so the view has to stay valid during the call only.
std::string errorText(int number, std::string_view detail)
{
    std::string text = errorText(number);
    text += ": ";
    text += detail;
    return text;
}

// namedErrorText(91, "x") gives "Object variable not set: 'x'". The name goes in unchanged, so
// quotes inside it are not doubled or escaped.
std::string namedErrorText(int number, std::string_view name)
{
    std::string quoted = "'";
    quoted += name;
    quoted += '\'';
    return errorText(number, quoted);
}

} // namespace vbs
