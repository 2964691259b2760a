#pragma once

// Qt's own texts (file dialogs, standard buttons) in Chinese, whatever
// language the desktop speaks.

class QCoreApplication;

namespace qv {

// Qt's file dialog writes dates and file sizes in the desktop's formats
// (LC_TIME, LC_MESSAGES), not in the program's locale. Call before the
// application object exists: asks for Chinese formats there while keeping
// the desktop's other settings (an LC_ALL is moved to LANG).
void preferChineseFormats();

// Installs Qt's Chinese translation and the few texts it lacks ("Folder"
// in the file dialog's type column). Lives as long as the application.
void installChineseQtTexts(QCoreApplication &app);

}  // namespace qv
