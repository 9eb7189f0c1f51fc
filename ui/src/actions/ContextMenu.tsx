import { useEffect, useLayoutEffect, useRef, type KeyboardEvent } from 'react';
import { ConsoleIcon } from '../common/icons';
import { readableText } from '../common/text';
import { menuItems, menuPlacement, type MenuAction } from './menu';
import type { ResultItem } from '../common/types';

interface Props {
  row: ResultItem;
  x: number;
  y: number;
  onPick(action: MenuAction): void;
  onClose(): void;
}

export function ContextMenu({ row, x, y, onPick, onClose }: Props) {
  const box = useRef<HTMLDivElement>(null);
  const place = menuPlacement(x, y, window.innerWidth, window.innerHeight);

  useLayoutEffect(() => {
    box.current
      ?.querySelector<HTMLButtonElement>('[role="menuitem"]')
      ?.focus({ preventScroll: true });
  }, [row]);

  useEffect(() => {
    const outside = (event: MouseEvent) => {
      if (!box.current?.contains(event.target as Node)) onClose();
    };
    const escape = (event: globalThis.KeyboardEvent) => {
      if (event.key === 'Escape') {
        event.preventDefault();
        onClose();
      }
    };
    document.addEventListener('mousedown', outside, true);
    document.addEventListener('keydown', escape, true);
    window.addEventListener('resize', onClose);
    // Any scroll, of the page or of a list inside it.
    document.addEventListener('scroll', onClose, true);
    return () => {
      document.removeEventListener('mousedown', outside, true);
      document.removeEventListener('keydown', escape, true);
      window.removeEventListener('resize', onClose);
      document.removeEventListener('scroll', onClose, true);
    };
  }, [onClose]);

  const moveFocus = (event: KeyboardEvent) => {
    const step = event.key === 'ArrowDown' ? 1 : event.key === 'ArrowUp' ? -1 : 0;
    if (!step) return;
    event.preventDefault();
    const items = [
      ...(box.current?.querySelectorAll<HTMLButtonElement>('[role="menuitem"]') ?? []),
    ];
    const at = items.indexOf(document.activeElement as HTMLButtonElement);
    items[(at + step + items.length) % items.length]?.focus();
  };

  return (
    <div
      ref={box}
      className="context-menu"
      role="menu"
      aria-label={`Actions for ${readableText(row.name)}`}
      style={{ left: place.left, top: place.top, maxWidth: place.maxWidth }}
      onClick={(event) => event.stopPropagation()}
      onMouseDown={(event) => event.stopPropagation()}
      onContextMenu={(event) => {
        event.preventDefault();
        event.stopPropagation();
      }}
      onKeyDown={moveFocus}
    >
      {menuItems(row).map((item) => [
        item.dividerBefore && (
          <div key={`${item.action}-divider`} className="context-menu-divider" role="separator" />
        ),
        <button
          key={item.action}
          type="button"
          role="menuitem"
          className={item.danger ? 'context-menu-item danger' : 'context-menu-item'}
          onClick={() => {
            onClose();
            onPick(item.action);
          }}
        >
          <span className="context-menu-glyph">{item.action === 'console' && <ConsoleIcon />}</span>
          <span className="context-menu-label">{item.label}</span>
        </button>,
      ])}
    </div>
  );
}
