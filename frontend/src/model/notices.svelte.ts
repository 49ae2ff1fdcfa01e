// Short messages that need no answer ("stored in ..."): shown for a while, newest last.
export interface Notice {
  id: number;
  text: string;
}

export const NOTICE_MS = 8000;
const MAX_NOTICES = 4;

export class Notices {
  items = $state<Notice[]>([]);
  private next = 1;

  add(text: string): Notice {
    const notice = { id: this.next++, text };
    this.items = [...this.items, notice].slice(-MAX_NOTICES);
    return notice;
  }

  dismiss(id: number): void {
    this.items = this.items.filter((n) => n.id !== id);
  }
}
