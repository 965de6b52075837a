#ifndef KELTO_NATIVE_PLUGIN_MESSAGES_H
#define KELTO_NATIVE_PLUGIN_MESSAGES_H
/* The entry native plugins call to reach scripts: asks for the method
 * methodName of the scripts on the active game object named objectName to be
 * called with text, at the native-message point of a coming frame (the frame
 * that is running, when a script posts on the main thread). Any thread; all
 * three strings are NUL-terminated UTF-8 and copied before the call returns;
 * null reads as an empty string. No result: a missing object or method is
 * printed when the message is delivered. */

#ifdef __cplusplus
extern "C" {
#endif

void KeltoSendMessage(const char* objectName, const char* methodName, const char* text);

#ifdef __cplusplus
}
#endif

#endif
