<?php
// Stores one uploaded progress record or log from the game's error reports.
// The form: "action" = "level upload" and "file" (the bytes, with the file
// name the game made). Only names of the game's own pattern are stored, so
// nothing else (a script, a path) can land in files/, which is served as is.
// Answers {"stored": NAME}, or an HTTP error with {"error": REASON}.

header('Content-Type: application/json');

function refuse(int $status, string $reason): void {
    http_response_code($status);
    echo json_encode(['error' => $reason]);
    exit;
}

if (($_SERVER['REQUEST_METHOD'] ?? '') !== 'POST') {
    refuse(405, 'uploads are posted');
}
// Over post_max_size PHP drops the whole form.
if (empty($_POST) && empty($_FILES) && (int)($_SERVER['CONTENT_LENGTH'] ?? 0) > 0) {
    refuse(413, 'the upload is larger than the server takes');
}
if (($_POST['action'] ?? '') !== 'level upload') {
    refuse(400, 'the form needs action = "level upload"');
}
$file = $_FILES['file'] ?? null;
if (!is_array($file) || !isset($file['error']) || is_array($file['error'])) {
    refuse(400, 'the form needs one file part named "file"');
}
switch ($file['error']) {
    case UPLOAD_ERR_OK:
        break;
    case UPLOAD_ERR_INI_SIZE:
    case UPLOAD_ERR_FORM_SIZE:
        refuse(413, 'the file is larger than the server takes');
    case UPLOAD_ERR_PARTIAL:
        refuse(400, 'the file arrived only in part');
    case UPLOAD_ERR_NO_FILE:
        refuse(400, 'the form holds no file');
    default:
        refuse(500, 'the server could not keep the upload');
}

$name = (string)$file['name'];
// player id (may be empty) _ scene (may be -1) _ time .save, or id _ time .log
$pattern = '/\A[A-Za-z0-9-]{0,64}_(-?[0-9]{1,10}_)?[0-9]{1,20}\.(save|log)\z/';
if (!preg_match($pattern, $name) || (substr($name, -5) === '.save') !== (substr_count($name, '_') === 2)) {
    refuse(400, 'the file name is not one the game makes');
}

$dir = __DIR__ . '/files';
if (!is_dir($dir) && !@mkdir($dir, 0755, true) && !is_dir($dir)) {
    refuse(500, 'the server has no folder for uploads');
}
// Written under a temporary name first, then linked into place: a reader
// never sees half a file, and an existing file is never replaced.
$temp = tempnam($dir, '.part-');
if ($temp === false || !move_uploaded_file($file['tmp_name'], $temp)) {
    if ($temp !== false) {
        @unlink($temp);
    }
    refuse(500, 'the server could not store the file');
}
$final = $dir . '/' . $name;
$linked = @link($temp, $final);
@unlink($temp);
if (!$linked) {
    if (file_exists($final)) {
        refuse(409, 'a file of that name is already stored');
    }
    refuse(500, 'the server could not store the file');
}
@chmod($final, 0644);
echo json_encode(['stored' => $name]);
