#pragma once

#include "ftp/FtpJob.h"

// The single operations both connections offer, as the work of an FtpTask.
namespace kestrane::FtpTasks {

FtpTask::Work Connect();
FtpTask::Work Disconnect();
FtpTask::Work ChangeFolder(const QString& path);
FtpTask::Work Send(const QString& localPath, const QString& remotePath);

} // namespace kestrane::FtpTasks
