/** A context (top level, `parentId` null) or a channel (under a context). */
export interface Tag {
  id: string;
  name: string;
  /** "#" and six hexadecimal digits. */
  color: string;
  isPersonal: boolean;
  isDefault: boolean;
  parentId: string | null;
  /** The channels of a context, in the service's order; present on contexts only. */
  children?: Tag[];
}
