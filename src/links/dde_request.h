#pragma once
// One browser request over DDE: optionally asks the browser to activate itself, then requests an
// item on a topic and gives back the reply. The conversation starts the browser program when
// nothing answers.
#include <QString>

namespace links {

// The reply text (at most 255 characters), empty when the conversation could not be opened or
// no data came back; for the topic "WWW_GetWindowInfo" an empty reply is also reported in a
// warning box.
QString DdeRequest(const QString& AppPath, const QString& Service, const QString& Topic, const QString& Item,
                   bool Activate);

} // namespace links
