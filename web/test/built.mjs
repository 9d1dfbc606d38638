// What the page's tests need, built where it is missing: the tool
// (build/notavo, or $NOTAVO) and the page (web/dist, by web/build.sh).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const web = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
export const root = path.resolve(web, '..');
export const tool = process.env.NOTAVO || path.join(root, 'build', 'notavo');

if (!process.env.NOTAVO && !fs.existsSync(tool)) {
  const build = path.join(root, 'build');
  execFileSync('cmake', ['-S', root, '-B', build], { stdio: 'inherit' });
  execFileSync('cmake', ['--build', build, '-j2', '--target', 'notavo'], { stdio: 'inherit' });
}
if (!fs.existsSync(path.join(web, 'dist', 'notavo.js'))) {
  execFileSync(path.join(web, 'build.sh'), { stdio: 'inherit' });
}
