// Sizes and positions in logical (scale-independent) or physical (device) pixels, and their wire
// forms: {"Logical": {...}} or {"Physical": {...}}.
import { SERIALIZE_TO_IPC_FN } from './core.js';

export class LogicalSize {
  readonly type = 'Logical';
  constructor(
    public width: number,
    public height: number,
  ) {}

  toPhysical(scaleFactor: number): PhysicalSize {
    return new PhysicalSize(Math.round(this.width * scaleFactor), Math.round(this.height * scaleFactor));
  }

  [SERIALIZE_TO_IPC_FN](): { Logical: { width: number; height: number } } {
    return { Logical: { width: this.width, height: this.height } };
  }
}

/** Whole device pixels. */
export class PhysicalSize {
  readonly type = 'Physical';
  constructor(
    public width: number,
    public height: number,
  ) {}

  toLogical(scaleFactor: number): LogicalSize {
    return new LogicalSize(this.width / scaleFactor, this.height / scaleFactor);
  }

  [SERIALIZE_TO_IPC_FN](): { Physical: { width: number; height: number } } {
    return { Physical: { width: this.width, height: this.height } };
  }
}

export class LogicalPosition {
  readonly type = 'Logical';
  constructor(
    public x: number,
    public y: number,
  ) {}

  toPhysical(scaleFactor: number): PhysicalPosition {
    return new PhysicalPosition(Math.round(this.x * scaleFactor), Math.round(this.y * scaleFactor));
  }

  [SERIALIZE_TO_IPC_FN](): { Logical: { x: number; y: number } } {
    return { Logical: { x: this.x, y: this.y } };
  }
}

/** Whole device pixels. */
export class PhysicalPosition {
  readonly type = 'Physical';
  constructor(
    public x: number,
    public y: number,
  ) {}

  toLogical(scaleFactor: number): LogicalPosition {
    return new LogicalPosition(this.x / scaleFactor, this.y / scaleFactor);
  }

  [SERIALIZE_TO_IPC_FN](): { Physical: { x: number; y: number } } {
    return { Physical: { x: this.x, y: this.y } };
  }
}

export type Size = LogicalSize | PhysicalSize;
export type Position = LogicalPosition | PhysicalPosition;

/** One length: logical (a number) or physical (whole pixels). */
export class LogicalUnit {
  constructor(public value: number) {}
  [SERIALIZE_TO_IPC_FN](): { Logical: number } {
    return { Logical: this.value };
  }
}
export class PhysicalUnit {
  constructor(public value: number) {}
  [SERIALIZE_TO_IPC_FN](): { Physical: number } {
    return { Physical: this.value };
  }
}
/** A plain number counts as logical. */
export type PixelUnit = number | LogicalUnit | PhysicalUnit;

/** @internal The wire form of a length. */
export function pixelUnit(unit: PixelUnit | null | undefined): { Logical: number } | { Physical: number } | null {
  if (unit === null || unit === undefined) return null;
  return typeof unit === 'number' ? { Logical: unit } : unit[SERIALIZE_TO_IPC_FN]();
}
