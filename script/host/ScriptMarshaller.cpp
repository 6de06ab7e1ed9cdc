/*
 * Hands text, caption and style to the user services unchanged and returns their answer.
 */
#include "script/host/ScriptMarshaller.h"

#include "platform/UserServices.h"

int CNoWindowMarshaller::MessageBox(const std::string& text, const std::string& caption, int style)
{
    return UserServices().MessageBox(text, caption, style);
}
