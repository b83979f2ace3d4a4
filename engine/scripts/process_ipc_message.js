function processIpcMessage(message) {
  // Bytes travel as they are; everything else becomes JSON text. A plain array is bytes only
  // when every element is one, so no other value is changed on the way.
  // Holes count as elements (JSON would give them as null).
  const allBytes = (array) => {
    for (let i = 0; i < array.length; i++) {
      const value = array[i]
      if (!Number.isInteger(value) || value < 0 || value > 255) return false
    }
    return true
  }
  if (message instanceof ArrayBuffer || ArrayBuffer.isView(message) || (Array.isArray(message) && allBytes(message))) {
    return { contentType: 'application/octet-stream', data: message }
  }
  const data = JSON.stringify(message, function (_key, value) {
    if (value instanceof Map) {
      return Object.fromEntries(value.entries())
    }
    if (value instanceof Uint8Array) {
      return Array.from(value)
    }
    if (value instanceof ArrayBuffer) {
      return Array.from(new Uint8Array(value))
    }
    if (value !== null && typeof value === 'object' && '__CORVEL_TO_IPC_KEY__' in value) {
      return value.__CORVEL_TO_IPC_KEY__()
    }
    return value
  })
  return { contentType: 'application/json', data: data }
}
